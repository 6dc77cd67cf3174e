// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>

// What the drawing process does to itself before it reads the metafile.
namespace inkwick::sandbox {

// Closes every file descriptor but standard input, output and error, so nothing the
// program had open is reachable from here.
void closeInheritedFiles();

// Limits on address space, processor time, open files and file size (none may be
// written), and no core dump.
void applyLimits();

// A system-call filter: no file or folder may be created, opened for writing, renamed,
// removed or changed, no program started, no socket made. Calls that try fail with
// EACCES or EPERM. Does nothing where the kernel has no filters.
void forbidWriting();

// The bytes of a file descriptor, read up to EOF, held read-only at the very end of a
// mapping followed by an inaccessible page: a reader that runs past the end faults at
// once instead of reading whatever lies behind.
class GuardedInput {
public:
    GuardedInput(int fd, qint64 maxBytes);
    ~GuardedInput();
    GuardedInput(const GuardedInput&) = delete;
    GuardedInput& operator=(const GuardedInput&) = delete;

    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // Why the input could not be read; empty when it was.
    const QString& error() const { return m_error; }

private:
    void* m_map = nullptr;
    std::size_t m_mapSize = 0;
    const char* m_data = nullptr;
    std::size_t m_size = 0;
    QString m_error;
};

} // namespace inkwick::sandbox
