// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FileOps.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace inkwick {

// Hands each operation to its system call; only renameNoReplace has a second way to try, and only
// startWriteback drops the result.
FileOps& FileOps::system() {
    // Stateless: every call goes straight to the kernel.
    static FileOps plain;
    return plain;
}

int FileOps::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

ssize_t FileOps::write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

ssize_t FileOps::writev(int fd, const iovec* pieces, int count) {
    return ::writev(fd, pieces, count);
}

int FileOps::fdatasync(int fd) {
    return ::fdatasync(fd);
}

// Offset 0 with length 0 means from the start to the end of the file.
void FileOps::startWriteback(int fd) {
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int FileOps::fsync(int fd) {
    return ::fsync(fd);
}

int FileOps::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

int FileOps::close(int fd) {
    return ::close(fd);
}

int FileOps::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int FileOps::renameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    // Only these two say that the call or its flag is not supported. Another error, such as EEXIST
    // for a taken name, is the answer itself and must not lead on to the link.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: a hard link never replaces a name either.
    if (::link(from, to) != 0)
        return -1;
    ::unlink(from);
    // The file already stands under `to`, so this is success whatever unlink returned; if that
    // failed, both names remain.
    return 0;
}

int FileOps::exchange(const char* a, const char* b) {
    return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
}

int FileOps::link(const char* from, const char* to) {
    return ::link(from, to);
}

int FileOps::unlink(const char* path) {
    return ::unlink(path);
}

} // namespace inkwick
