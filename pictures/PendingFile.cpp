// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/PendingFile.h"

#include "core/FileBytes.h"
#include "core/FileError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>

namespace inkwick {

namespace {

[[noreturn]] void fail(const QString& file, int error) {
    throw FileError(file, qt_error_string(error));
}

} // namespace

PendingFile::PendingFile(const QString& target, FileOps& ops) : m_target(target), m_ops(ops) {
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_path = temporaryPathFor(target);
        m_fd = ops.open(QFile::encodeName(m_path).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (m_fd < 0 && (errno != EEXIST || attempt == 100))
            fail(target, errno);
    }
}

PendingFile::~PendingFile() {
    if (m_fd >= 0)
        m_ops.close(m_fd);
    if (!m_path.isEmpty())
        m_ops.unlink(QFile::encodeName(m_path).constData());
}

int PendingFile::write(const void* data, std::size_t size) {
    const long long start = m_written;
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = m_ops.write(m_fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC; // the kernel took nothing: the disk has no room for it
        at += n;
        size -= std::size_t(n);
        m_written += n;
    }
    // Writing back starts now, so the sync at the end finds little left to do. Only a hint:
    // where it cannot be given the sync does it all.
    (void)::sync_file_range(m_fd, start, m_written - start, SYNC_FILE_RANGE_WRITE);
    return 0;
}

void PendingFile::finish() {
    int error = 0;
    if (m_ops.fdatasync(m_fd) != 0)
        error = errno;
    if (m_ops.close(m_fd) != 0 && error == 0)
        error = errno;
    m_fd = -1;
    if (error != 0)
        fail(m_target, error);
}

bool PendingFile::placeNew() {
    // The rename never replaces a name and never follows one: a link, even a dangling one,
    // or a file put there meanwhile makes it fail with EEXIST.
    if (m_ops.renameNoReplace(QFile::encodeName(m_path).constData(),
                              QFile::encodeName(m_target).constData()) != 0) {
        if (errno == EEXIST)
            return false;
        fail(m_target, errno);
    }
    m_path.clear();
    return true;
}

} // namespace inkwick
