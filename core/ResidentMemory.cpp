// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ResidentMemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace inkwick {

// Picks the number out of one line of the kernel's status text: "VmRSS:  5120 kB" is cut after six
// characters, trimmed, split at the space and gives 5120.
long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace inkwick
