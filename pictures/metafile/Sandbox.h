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

// Landlock alone, as lockDown() puts it in place: every access right of the kernel's Landlock
// version is handled and no rule is added, so that no file or folder may be opened, listed,
// run, made, changed or removed, no TCP port bound or connected to and no signal sent out of
// the process, as far as the version knows these. Needs PR_SET_NO_NEW_PRIVS. Returns the
// version, 0 where the kernel has no Landlock; `error` says why when the kernel has it but
// refused the rules.
int restrictFileAccess(QString& error);

// Shuts the process off from everything but reading standard input, writing standard
// output and error, memory, threads of its own and the clock: no privileges gained through
// a program (PR_SET_NO_NEW_PRIVS); no file or folder opened, made, changed or removed
// (Landlock, where the kernel has it, with no rule, so no file at all); and a system-call
// filter with an allow list, under which every other call fails with EPERM. No file is
// opened, no program started, no socket made, no signal sent to another process, no
// io_uring set up. Whatever the drawing needs from files must be loaded before this.
// Has to run while the process has a single thread. Returns why the process could not be
// shut off, empty when it is; when it could not, it must not go on to read the metafile.
QString lockDown();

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
