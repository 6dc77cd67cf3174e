// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/UploadStage.h"

#include "core/BlogPath.h"
#include "core/UniqueFd.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace inkwick {

namespace {

// A file that is a link, lies behind one, or is no plain file is not sent: it may lead
// outside the blog folder.
UploadStage::Staged refused(const QString& blogFolder, const QString& name) {
    QString reason = BlogPath::plainFileFault(blogFolder, name);
    if (reason.isEmpty()) // it was put back meanwhile; this run does not send it
        reason = QStringLiteral("it was changed while the upload was prepared");
    return {UploadStage::Staged::Result::Refused, reason, {}, {}};
}

UploadStage::Staged fromError(int error, const QString& blogFolder, const QString& name) {
    if (error == ENOENT || error == ENOTDIR)
        return {UploadStage::Staged::Result::Missing, {}, {}, {}};
    if (error == ELOOP || error == EXDEV)
        return refused(blogFolder, name);
    return {UploadStage::Staged::Result::Failed,
            qt_error_string(error),
            blogFolder + QLatin1Char('/') + name,
            {}};
}

// File systems without hard links between these folders; the file is copied instead.
bool noHardLink(int error) {
    return error == EXDEV || error == EPERM || error == EMLINK || error == ENOTSUP ||
           error == EOPNOTSUPP || error == ENOSYS;
}

// A copy of an open plain file with its mode and time, which decide what the server gets and
// whether rsync sends the file at all. 0, or the reason it failed: negative when reading.
int copyInto(int from, const struct stat& st, int stage, const QByteArray& name) {
    const UniqueFd to(::openat(stage, name.constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!to)
        return errno;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), size_t(buffer.size()));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -errno;
        }
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = ::write(to.get(), buffer.constData() + put, size_t(got - put));
            if (n < 0 && errno != EINTR)
                return errno;
            put += qMax<ssize_t>(n, 0);
        }
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::fchmod(to.get(), st.st_mode & 0777) != 0 || ::futimens(to.get(), times) != 0)
        return errno;
    return 0;
}

} // namespace

// Every parent folder of the names, so that the tool finds the folders it keeps.
bool UploadStage::makeParents(const QString& root, const QStringList& names) {
    for (const QString& name : names) {
        const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
        if (slash > 0 && !QDir(root).mkpath(name.left(slash)))
            return false;
    }
    return true;
}

// Puts the blog folder's file `name` into the run's folder as what rsync sends: a hard link to
// the very file (or, where there can be none, a copy of it), reached without following any
// symbolic link. rsync is not told to follow links and skips anything but plain files, so a
// link that appears in the blog folder after this cannot redirect what is sent.
UploadStage::Staged UploadStage::put(const QString& blogFolder, const QString& name, int stageDir,
                                     bool hardLinks) {
    const QByteArray staged = QFile::encodeName(name);
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (hardLinks) {
        const UniqueFd at(slash < 0 ? ::open(QFile::encodeName(blogFolder).constData(),
                                             O_PATH | O_DIRECTORY | O_CLOEXEC)
                                    : BlogPath::open(blogFolder, QStringView(name).left(slash),
                                                     O_PATH | O_DIRECTORY | O_CLOEXEC,
                                                     BlogPath::Links::None));
        if (!at)
            return fromError(errno, blogFolder, name);
        // Without AT_SYMLINK_FOLLOW a link is linked as itself, never what it points to.
        const QByteArray leaf = QFile::encodeName(name.mid(slash + 1));
        if (::linkat(at.get(), leaf.constData(), stageDir, staged.constData(), 0) == 0) {
            Staged s;
            if (::fstatat(stageDir, staged.constData(), &s.st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(s.st.st_mode)) {
                s.result = Staged::Result::Staged;
                return s;
            }
            ::unlinkat(stageDir, staged.constData(), 0);
            return refused(blogFolder, name);
        }
        if (!noHardLink(errno))
            return fromError(errno, blogFolder, name);
    }
    // Not blocking on the open: a FIFO where a page belongs would wait for ever.
    const UniqueFd from(BlogPath::open(
        blogFolder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, BlogPath::Links::None));
    if (!from)
        return fromError(errno, blogFolder, name);
    Staged s;
    if (::fstat(from.get(), &s.st) != 0)
        return fromError(errno, blogFolder, name);
    if (!S_ISREG(s.st.st_mode))
        return refused(blogFolder, name);
    if (const int error = copyInto(from.get(), s.st, stageDir, staged))
        return {Staged::Result::Failed,
                qt_error_string(qAbs(error)),
                error < 0 ? blogFolder + QLatin1Char('/') + name : QDir::tempPath(),
                {}};
    s.result = Staged::Result::Staged;
    return s;
}

} // namespace inkwick
