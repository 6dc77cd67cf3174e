// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/UploadPlan.h"

#include "core/BlogPath.h"
#include "core/UniqueFd.h"
#include "core/UploadList.h"

#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace inkwick {

namespace {

struct FileState {
    bool exists = false; // anything by that name, a link too
    QString fault;       // why it is not to be sent; empty for a plain file
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
};

// The file as Upload may send it: reached without any symbolic link, and plain. A link, or a
// file behind one, exists but has a fault, whatever it points to.
FileState stateOf(const QString& blogFolder, const QString& name) {
    FileState state;
    const UniqueFd fd(BlogPath::open(blogFolder, name, O_PATH | O_CLOEXEC, BlogPath::Links::None));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) {
        state.exists = errno != ENOENT && errno != ENOTDIR;
        if (state.exists)
            state.fault = BlogPath::plainFileFault(blogFolder, name);
        return state;
    }
    state.exists = true;
    if (S_ISDIR(st.st_mode))
        state.fault = QStringLiteral("it is a folder, not a file");
    else if (!S_ISREG(st.st_mode))
        state.fault = BlogPath::plainFileFault(blogFolder, name);
    state.size = st.st_size;
    state.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return state;
}

} // namespace

UploadPlan UploadPlan::make(const QStringList& lines, const QString& blogFolder) {
    struct Entry {
        QStringList lines;
        bool send = false;
        bool remove = false;
    };
    QList<QString> order;
    QHash<QString, Entry> entries;
    UploadPlan plan;
    for (const QString& line : lines) {
        // The settings file and a journal are checked when they are read; this is the last
        // word before a name reaches rsync.
        if (const QString fault = UploadList::lineFault(line); !fault.isEmpty()) {
            plan.kept.append(
                {line, QStringLiteral("it names no file inside the blog folder (%1)").arg(fault)});
            continue;
        }
        const bool isDelete = line.startsWith(deletePrefix());
        const QString name = isDelete ? line.mid(deletePrefix().size()) : line;
        if (name.split(QLatin1Char('/')).contains(workFolder())) {
            plan.kept.append({line, QStringLiteral("'%1' is the folder the upload keeps its "
                                                   "unfinished files in on the server")
                                        .arg(workFolder())});
            continue;
        }
        auto it = entries.find(name);
        if (it == entries.end()) {
            order.append(name);
            it = entries.insert(name, {});
        }
        it->lines.append(line);
        (isDelete ? it->remove : it->send) = true;
    }

    for (const QString& name : order) {
        const Entry& entry = entries[name];
        const FileState state = stateOf(blogFolder, name);
        if (entry.remove && !(entry.send && state.exists)) {
            plan.deletes.append({name, entry.lines, 0, 0});
            continue;
        }
        if (!state.exists || !state.fault.isEmpty()) {
            const QString reason =
                state.exists ? state.fault : QStringLiteral("the file is not in the blog folder");
            for (const QString& line : entry.lines)
                plan.kept.append({line, reason});
            continue;
        }
        plan.sends.append({name, entry.lines, state.size, state.modified});
        plan.bytes += state.size;
    }
    return plan;
}

bool UploadPlan::unchanged(const Item& item, const QString& blogFolder) {
    const FileState state = stateOf(blogFolder, item.name);
    return state.exists && state.fault.isEmpty() && state.size == item.size &&
           state.modified == item.modified;
}

QStringList UploadPlan::keptNotes() const {
    QStringList notes;
    for (const Kept& k : kept)
        notes << QStringLiteral("'%1': %2").arg(UploadList::shown(k.line), k.reason);
    return notes;
}

} // namespace inkwick
