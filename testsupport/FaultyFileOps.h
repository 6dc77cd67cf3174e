// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileOps.h"

#include <array>
#include <functional>

namespace inkwick::test {

// System calls that fail on purpose: the nth call of one step returns -1 with the errno a
// full or failing disk gives, and a hook runs after each call that went through (a test
// can kill its own process there). Every call is counted, so a test can first learn how
// many steps a command takes and then make each one fail in turn.
class FaultyFileOps : public FileOps {
public:
    enum class Step {
        Create,
        Write,
        DataSync,
        Chmod,
        Close,
        Rename,
        RenameNew,
        OpenFolder,
        FolderSync,
        Link,
        Unlink,
        Count
    };
    static constexpr int stepCount = static_cast<int>(Step::Count);
    static const char* name(Step step);

    // The nth call (from 1) of the step fails with the error; -1 makes every call of it fail
    // (a file system without hard links), 0 turns failing off.
    void failAt(Step step, int nth, int error);
    // Every write takes at most this many bytes (the writer must go on with the rest).
    void limitWrites(size_t bytes) { m_writeLimit = bytes; }
    // A file system that cannot swap two names (EINVAL); a swap counts as a rename otherwise.
    void noSwapping(bool none) { m_noSwapping = none; }
    // Syncs that only count, for tests that make many runs and never pull the plug.
    void skipSyncs(bool skip) { m_skipSyncs = skip; }
    // Runs after every call that went through, with its step and its number.
    std::function<void(Step, int)> after;

    int count(Step step) const { return m_counts[static_cast<int>(step)]; }
    void resetCounts() { m_counts.fill(0); }

    int open(const char* path, int flags, mode_t mode) override;
    ssize_t write(int fd, const void* data, size_t size) override;
    ssize_t writev(int fd, const iovec* pieces, int count) override;
    int fdatasync(int fd) override;
    int fsync(int fd) override;
    int fchmod(int fd, mode_t mode) override;
    int close(int fd) override;
    int rename(const char* from, const char* to) override;
    int renameNoReplace(const char* from, const char* to) override;
    int exchange(const char* a, const char* b) override;
    int link(const char* from, const char* to) override;
    int unlink(const char* path) override;

private:
    // Counts the call; true when it is the one that must fail (errno is then set).
    bool fails(Step step);
    template <typename R> R passed(Step step, R result);

    std::array<int, stepCount> m_counts{};
    Step m_failStep = Step::Count;
    int m_failNth = 0;
    int m_failError = 0;
    size_t m_writeLimit = 0;
    bool m_skipSyncs = false;
    bool m_noSwapping = false;
};

} // namespace inkwick::test
