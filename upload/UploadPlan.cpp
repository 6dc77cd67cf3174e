// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/UploadPlan.h"

#include <QFile>
#include <QHash>
#include <sys/stat.h>

namespace inkwick {

namespace {

// A name relative to the blog folder that stays inside it.
bool insideFolder(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    // Works on the text alone: a//b, a/, ./a and a/../b are refused, while a..b is allowed.
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// The defaults describe a missing file; stateOf() returns them when stat() fails, which includes a
// link whose target is gone.
struct FileState {
    bool exists = false;
    bool regular = false;
    qint64 size = 0;
    qint64 modified = 0;
};

// Through a symbolic link, as rsync sends it.
FileState stateOf(const QString& path) {
    struct stat st;
    FileState state;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return state;
    state.exists = true;
    state.regular = S_ISREG(st.st_mode);
    state.size = st.st_size;
    // Nanoseconds let unchanged() notice a second write within the same second even when the size
    // is equal.
    state.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return state;
}

} // namespace

// Works in two passes: the first gathers the lines by file name, the second looks at the disk and
// puts each file into sends, deletes or kept.
UploadPlan UploadPlan::make(const QStringList& lines, const QString& blogFolder) {
    struct Entry {
        QStringList lines;
        bool send = false;
        bool remove = false;
    };
    // QHash has no fixed order, so this list keeps the order of first appearance.
    QList<QString> order;
    QHash<QString, Entry> entries;
    UploadPlan plan;
    for (const QString& line : lines) {
        const bool isDelete = line.startsWith(deletePrefix());
        const QString name = isDelete ? line.mid(deletePrefix().size()) : line;
        if (!insideFolder(name)) {
            plan.kept.append({line, QStringLiteral("it names no file inside the blog folder")});
            continue;
        }
        auto it = entries.find(name);
        if (it == entries.end()) {
            order.append(name);
            it = entries.insert(name, {});
        }
        // Repeated lines are all collected, so that confirming the file once settles every one of
        // them.
        it->lines.append(line);
        (isDelete ? it->remove : it->send) = true;
    }

    for (const QString& name : order) {
        const Entry& entry = entries[name];
        const FileState state = stateOf(blogFolder + QLatin1Char('/') + name);
        // A delete line alone removes the file on the server even when it is still here. With both
        // kinds of line the disk decides: "DELETE: a.html" and "a.html" together are a send while
        // a.html exists, else a delete.
        if (entry.remove && !(entry.send && state.exists)) {
            plan.deletes.append({name, entry.lines, 0, 0});
            continue;
        }
        if (!state.exists) {
            for (const QString& line : entry.lines)
                plan.kept.append({line, QStringLiteral("the file is not in the blog folder")});
            continue;
        }
        if (!state.regular) {
            for (const QString& line : entry.lines)
                plan.kept.append({line, QStringLiteral("it is a folder, not a file")});
            continue;
        }
        plan.sends.append({name, entry.lines, state.size, state.modified});
        plan.bytes += state.size;
    }
    return plan;
}

bool UploadPlan::unchanged(const Item& item, const QString& blogFolder) {
    // A file that has gone since then counts as changed.
    const FileState state = stateOf(blogFolder + QLatin1Char('/') + item.name);
    return state.exists && state.size == item.size && state.modified == item.modified;
}

} // namespace inkwick
