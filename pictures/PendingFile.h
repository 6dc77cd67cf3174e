// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileOps.h"

#include <QString>

#include <cstddef>

namespace inkwick {

// A new file written piece by piece while it is made, under a temporary name beside the
// name it will get (created exclusively, never through a link), so that a large picture is
// never held whole in memory and the disk starts writing it while the rest is still being
// encoded. It gets its name only once it is whole and synced; until then, and when it
// fails, it is removed when the object goes.
class PendingFile {
public:
    // Throws FileError naming the target when the temporary file cannot be created.
    PendingFile(const QString& target, FileOps& ops);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const QString& target() const { return m_target; }

    // Appends the bytes; 0, or the system's error number. What is written is handed to the
    // disk at once, without waiting for it.
    int write(const void* data, std::size_t size);
    // Syncs the data and closes the file; throws FileError naming the target.
    void finish();
    // Gives the finished file its name when nothing has that name, not even a dangling link;
    // false when the name is in use (the file is then removed). The folder is not synced
    // here. Other failures throw FileError naming the target.
    bool placeNew();

private:
    QString m_target;
    QString m_path; // empty once placed
    FileOps& m_ops;
    int m_fd = -1;
    long long m_written = 0;
};

} // namespace inkwick
