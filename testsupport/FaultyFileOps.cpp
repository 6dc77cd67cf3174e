// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/FaultyFileOps.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/uio.h>
#include <vector>

namespace inkwick::test {

// The table is indexed by the value of the step, so it must keep the order of the enum; the last
// entry stands for Count.
const char* FaultyFileOps::name(Step step) {
    static const char* const names[] = {"create",      "write",  "data sync",  "chmod",
                                        "close",       "rename", "rename new", "open folder",
                                        "folder sync", "link",   "unlink",     "?"};
    return names[static_cast<int>(step)];
}

// Count is a step no call reports, so storing it turns failing off. The counters are not reset:
// after three writes, asking for the second to fail does nothing until resetCounts().
void FaultyFileOps::failAt(Step step, int nth, int error) {
    m_failStep = nth != 0 ? step : Step::Count;
    m_failNth = nth;
    m_failError = error;
}

// The call is counted before the decision, so failing calls count too. With nth 2, the first call
// passes, the second fails and the third passes again; a negative nth skips the comparison of
// numbers.
bool FaultyFileOps::fails(Step step) {
    const int n = ++m_counts[static_cast<int>(step)];
    if (step != m_failStep || (m_failNth > 0 && n != m_failNth))
        return false;
    errno = m_failError;
    return true;
}

// A real failure is handed on with its errno and without the hook. The number given to the hook is
// that of this call, as fails() has already counted it.
template <typename R> R FaultyFileOps::passed(Step step, R result) {
    if (result >= 0 && after)
        after(step, count(step));
    return result;
}

int FaultyFileOps::open(const char* path, int flags, mode_t mode) {
    // The flags alone decide the step: an open without O_DIRECTORY counts as Create, even if it
    // creates nothing.
    const Step step = (flags & O_DIRECTORY) ? Step::OpenFolder : Step::Create;
    if (fails(step))
        return -1;
    return passed(step, FileOps::open(path, flags, mode));
}

ssize_t FaultyFileOps::write(int fd, const void* data, size_t size) {
    if (fails(Step::Write))
        return -1;
    if (m_writeLimit > 0)
        size = std::min(size, m_writeLimit);
    return passed(Step::Write, FileOps::write(fd, data, size));
}

ssize_t FaultyFileOps::writev(int fd, const iovec* pieces, int count) {
    if (fails(Step::Write))
        return -1;
    if (m_writeLimit > 0) {
        // The pieces cut at the limit, which may fall inside any of them.
        std::vector<iovec> taken;
        // With a limit of 15, pieces of 10 and 20 bytes are passed on as 10 and 5. The entries
        // still point into the caller's memory; no data is copied.
        size_t room = m_writeLimit;
        for (int i = 0; i < count && room > 0; ++i) {
            taken.push_back({pieces[i].iov_base, std::min(pieces[i].iov_len, room)});
            room -= taken.back().iov_len;
        }
        return passed(Step::Write, FileOps::writev(fd, taken.data(), int(taken.size())));
    }
    return passed(Step::Write, FileOps::writev(fd, pieces, count));
}

int FaultyFileOps::fdatasync(int fd) {
    if (fails(Step::DataSync))
        return -1;
    // A skipped sync reports success, so it is still counted and the hook still runs.
    return passed(Step::DataSync, m_skipSyncs ? 0 : FileOps::fdatasync(fd));
}

int FaultyFileOps::fsync(int fd) {
    if (fails(Step::FolderSync))
        return -1;
    return passed(Step::FolderSync, m_skipSyncs ? 0 : FileOps::fsync(fd));
}

int FaultyFileOps::fchmod(int fd, mode_t mode) {
    if (fails(Step::Chmod))
        return -1;
    return passed(Step::Chmod, FileOps::fchmod(fd, mode));
}

int FaultyFileOps::close(int fd) {
    if (fails(Step::Close)) {
        FileOps::close(fd); // the descriptor is gone either way, as with a real failure
        // Set again, because the real close may have changed errno.
        errno = m_failError;
        return -1;
    }
    return passed(Step::Close, FileOps::close(fd));
}

int FaultyFileOps::rename(const char* from, const char* to) {
    if (fails(Step::Rename))
        return -1;
    return passed(Step::Rename, FileOps::rename(from, to));
}

int FaultyFileOps::renameNoReplace(const char* from, const char* to) {
    if (fails(Step::RenameNew))
        return -1;
    return passed(Step::RenameNew, FileOps::renameNoReplace(from, to));
}

int FaultyFileOps::exchange(const char* a, const char* b) {
    // Checked before fails(), so a refused swap is not counted and does not use up a planned
    // rename failure.
    if (m_noSwapping) {
        errno = EINVAL;
        return -1;
    }
    if (fails(Step::Rename))
        return -1;
    return passed(Step::Rename, FileOps::exchange(a, b));
}

int FaultyFileOps::link(const char* from, const char* to) {
    if (fails(Step::Link))
        return -1;
    return passed(Step::Link, FileOps::link(from, to));
}

int FaultyFileOps::unlink(const char* path) {
    if (fails(Step::Unlink))
        return -1;
    return passed(Step::Unlink, FileOps::unlink(path));
}

} // namespace inkwick::test
