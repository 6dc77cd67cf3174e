// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FreezableFileOps.h"

#include <cerrno>
#include <fcntl.h>

namespace inkwick {

// Puts one gate in front of the calls that change files. It asks the callback afresh each time, so
// a freeze can take hold between two steps of one command. When frozen, it sets errno and the
// caller returns -1 without reaching m_inner, just as a failed system call would look.
bool FreezableFileOps::refused() const {
    if (!m_frozen())
        return false;
    errno = ECANCELED;
    return true;
}

int FreezableFileOps::open(const char* path, int flags, mode_t mode) {
    // Reading still works: only what could change a file is refused.
    const bool changes = (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0;
    // The test of changes comes first, so a plain read neither asks the callback nor has its errno
    // overwritten.
    return changes && refused() ? -1 : m_inner.open(path, flags, mode);
}

ssize_t FreezableFileOps::write(int fd, const void* data, size_t size) {
    return refused() ? -1 : m_inner.write(fd, data, size);
}

ssize_t FreezableFileOps::writev(int fd, const iovec* pieces, int count) {
    return refused() ? -1 : m_inner.writev(fd, pieces, count);
}

int FreezableFileOps::fchmod(int fd, mode_t mode) {
    return refused() ? -1 : m_inner.fchmod(fd, mode);
}

int FreezableFileOps::rename(const char* from, const char* to) {
    return refused() ? -1 : m_inner.rename(from, to);
}

int FreezableFileOps::renameNoReplace(const char* from, const char* to) {
    return refused() ? -1 : m_inner.renameNoReplace(from, to);
}

int FreezableFileOps::exchange(const char* a, const char* b) {
    return refused() ? -1 : m_inner.exchange(a, b);
}

int FreezableFileOps::link(const char* from, const char* to) {
    return refused() ? -1 : m_inner.link(from, to);
}

int FreezableFileOps::unlink(const char* path) {
    return refused() ? -1 : m_inner.unlink(path);
}

} // namespace inkwick
