// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ResidentMemory.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>

#include <algorithm>

namespace inkwick {

// Reads memory figures as text from /proc. residentKiB needs one line about its own process, while
// treeProportionalKiB first maps parents to children from the stat files, then walks down from
// this process and adds up what fieldKiB finds. Processes can start or end meanwhile, so the sum
// is not one exact instant.
long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // "VmRSS:    5120 kB" loses its first 6 characters and the blanks, and the part before the
        // space gives 5120.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

namespace {

// The value of a "Key:   123 kB" line of a /proc file, or -1.
long fieldKiB(const QString& file, const QByteArray& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

long treeProportionalKiB() {
    // Parents from every process's stat line (its fourth field, after the name in brackets).
    QMap<qint64, QList<qint64>> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The name may itself hold spaces or brackets, so the cut is after the last ')': "42 (a b)
        // S 7 1" leaves "S 7 1", and fields[1] is the parent, 7.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields[1].toLongLong()].append(pid);
    }
    long total = 0;
    QList<qint64> todo{qint64(QCoreApplication::applicationPid())};
    while (!todo.isEmpty()) {
        const qint64 pid = todo.takeLast();
        const long pss = fieldKiB(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss:");
        if (pss < 0 && total == 0)
            return -1; // not even this process
        // A child that has ended since the scan gives -1, which counts as 0 here instead of
        // lowering the sum.
        total += std::max(pss, 0L);
        todo.append(children.value(pid));
    }
    return total;
}

} // namespace inkwick
