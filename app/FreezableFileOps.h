// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileOps.h"

#include <functional>

namespace inkwick {

// The publishing commands' file calls, which all go into the blog folder: the system's, until
// `frozen` says otherwise. From then on every call that would change a file fails with
// ECANCELED, and what a command had begun stays as a crash at that point would leave it,
// for the next start to set right. The window freezes the folder once the program, on its
// way out, has answered a question for the person: a No that stood in for an answer must
// not set aside, put back or remove anything either.
class FreezableFileOps final : public FileOps {
public:
    explicit FreezableFileOps(std::function<bool()> frozen, FileOps& inner = FileOps::system())
        : m_frozen(std::move(frozen)), m_inner(inner) {}

    int open(const char* path, int flags, mode_t mode) override;
    ssize_t write(int fd, const void* data, size_t size) override;
    ssize_t writev(int fd, const iovec* pieces, int count) override;
    int fdatasync(int fd) override { return m_inner.fdatasync(fd); }
    void startWriteback(int fd) override { m_inner.startWriteback(fd); }
    int fsync(int fd) override { return m_inner.fsync(fd); }
    int fchmod(int fd, mode_t mode) override;
    // Closing changes no file, and descriptors must not leak.
    int close(int fd) override { return m_inner.close(fd); }
    int rename(const char* from, const char* to) override;
    int renameNoReplace(const char* from, const char* to) override;
    int exchange(const char* a, const char* b) override;
    int link(const char* from, const char* to) override;
    int unlink(const char* path) override;

private:
    bool refused() const;

    std::function<bool()> m_frozen;
    FileOps& m_inner;
};

} // namespace inkwick
