// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

struct iovec;

namespace inkwick {

// The system calls through which every file of the program is written, renamed, synced and
// removed. Each returns what the call returns (-1 with errno set on failure). Writers take
// one by reference, so tests can make any single step fail the way a full or failing disk
// does; the program uses system(), which holds no state.
class FileOps {
public:
    virtual ~FileOps() = default;

    // The plain system calls.
    static FileOps& system();

    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t write(int fd, const void* data, size_t size);
    // The pieces in order, in one call (writev); like write, it may take fewer bytes than all.
    virtual ssize_t writev(int fd, const iovec* pieces, int count);
    virtual int fdatasync(int fd);
    // Starts writing the file's data to the device without waiting (sync_file_range), so
    // that the data syncs of many files that follow overlap. Only a hint: its failures are
    // told by the data sync.
    virtual void startWriteback(int fd);
    // Syncs a folder's entries (the renames and removals in it).
    virtual int fsync(int fd);
    virtual int fchmod(int fd, mode_t mode);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    // Renames only when `to` names nothing, not even a dangling link (EEXIST otherwise).
    virtual int renameNoReplace(const char* from, const char* to);
    // Swaps what the two names stand for (renameat2 with RENAME_EXCHANGE); EINVAL where the
    // file system cannot.
    virtual int exchange(const char* a, const char* b);
    // A second name for a file (a hard link); never replaces a name.
    virtual int link(const char* from, const char* to);
    virtual int unlink(const char* path);
};

} // namespace inkwick
