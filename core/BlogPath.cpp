// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/BlogPath.h"

#include "core/FileBytes.h"
#include "core/FileError.h"
#include "core/UniqueFd.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace inkwick {

namespace {

// Gives readBytes a full name for its errors; the file itself is reached through the folder's
// descriptor, not through this string.
QString joined(const QString& folder, QStringView path) {
    return folder + QLatin1Char('/') + path.toString();
}

// openat2 where the kernel has it; -1 with ENOSYS where it does not (before 5.6, or a
// sandbox that refuses the call).
int openBeneath(int dir, const QByteArray& path, int flags, mode_t mode, BlogPath::Links links) {
    open_how how{};
    how.flags = quint64(flags);
    // The kernel refuses a non-zero mode with EINVAL when nothing can be created, so the mode is
    // passed on only with a creating flag.
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    // RESOLVE_BENEATH applies in both modes and fails with EXDEV when the way leaves the folder;
    // RESOLVE_NO_SYMLINKS adds ELOOP for a link anywhere on it. Callers turn these two codes into
    // their messages.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS |
                  (links == BlogPath::Links::None ? RESOLVE_NO_SYMLINKS : 0);
    for (;;) {
        const long fd = ::syscall(SYS_openat2, dir, path.constData(), &how, sizeof how);
        if (fd >= 0 || errno != EAGAIN)
            return int(fd);
        // EAGAIN: a rename raced with the lookup; the kernel asks for another try.
    }
}

// The same without openat2: one name at a time, no link followed anywhere, which keeps
// every link out (also one that would stay inside: the safe side of the rule).
int openStepwise(int dir, QStringView path, int flags, mode_t mode) {
    // Owns the folder reached so far, while `dir` stays the caller's. For "pictures/a.jpg" the
    // loop opens "pictures" and the last line opens "a.jpg" in it; a single name skips the loop
    // and is opened in `dir`.
    UniqueFd at;
    int current = dir;
    const QList<QStringView> names = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        const int next = ::openat(current, QFile::encodeName(names[i].toString()).constData(),
                                  O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return -1;
        // Closes the previous folder, which must stay open until the openat above has used it.
        at.reset(next);
        current = next;
    }
    return ::openat(current, QFile::encodeName(names.last().toString()).constData(),
                    flags | O_NOFOLLOW, mode);
}

} // namespace

QString BlogPath::leafFault(QStringView name) {
    if (name.isEmpty())
        return QStringLiteral("is an empty name");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("names a folder, not a file");
    for (const QChar c : name) {
        if (c == QLatin1Char('/'))
            return QStringLiteral("contains a '/'");
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("contains a control character");
    }
    // The limit counts encoded bytes, not characters: in UTF-8, 130 times "é" makes 260 bytes and
    // exceeds a NAME_MAX of 255.
    const QByteArray encoded = QFile::encodeName(name.toString());
    if (encoded.size() > NAME_MAX)
        return QStringLiteral("is longer than a file name can be");
    // Text the encoding can't represent, such as half a surrogate pair, would come back changed
    // and so name a different file.
    if (QFile::decodeName(encoded) != name)
        return QStringLiteral("cannot be a file name on this system");
    return QString();
}

QString BlogPath::pathFault(QStringView path) {
    if (path.isEmpty())
        return QStringLiteral("is an empty name");
    // Tested before the split, where the leading "/" would only show up as an empty part.
    if (path.startsWith(QLatin1Char('/')))
        return QStringLiteral("is an absolute path");
    // Empty parts survive the split, so "a//b" and "a/" are both refused.
    for (const QStringView name : path.split(QLatin1Char('/'))) {
        if (name.isEmpty())
            return QStringLiteral("has an empty part");
        if (name == QLatin1String(".."))
            return QStringLiteral("has a '..' that leads out of the folder");
        const QString fault = leafFault(name);
        if (!fault.isEmpty())
            return fault;
    }
    return QString();
}

int BlogPath::open(const QString& folder, QStringView path, int flags, Links links, mode_t mode) {
    if (!isInside(path)) {
        errno = EINVAL;
        return -1;
    }
    // Links in the folder's own path are followed; the rule covers only what lies below it.
    const UniqueFd dir(
        ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return -1;
    const int fd = openBeneath(dir.get(), QFile::encodeName(path.toString()), flags, mode, links);
    // Only ENOSYS leads to the fallback. Other errors, a refused link among them, are final and
    // reach the caller in errno.
    if (fd >= 0 || errno != ENOSYS)
        return fd;
    return openStepwise(dir.get(), path, flags, mode);
}

QByteArray BlogPath::readBytes(const QString& folder, QStringView path, Links links) {
    const QString file = joined(folder, path);
    if (const QString fault = pathFault(path); !fault.isEmpty())
        throw FileError(file, fault);
    // Not blocking on the open: a FIFO planted where a page belongs would wait for ever.
    // (A plain file's reads ignore the flag.)
    const UniqueFd fd(open(folder, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK, links));
    if (!fd) {
        // A missing folder on the way gives ENOENT too, so it also reads as empty.
        if (errno == ENOENT)
            return QByteArray();
        if (errno == EXDEV || errno == ELOOP)
            throw FileError(file, links == Links::None
                                      ? QStringLiteral("is a symbolic link, or lies behind one")
                                      : QStringLiteral("leads outside the blog folder through "
                                                       "a symbolic link"));
        throw FileError(file, qt_error_string(errno));
    }
    // Asks the open descriptor, not the name, so the file checked is the one read even if the name
    // is replaced meanwhile. A folder opens for reading without error and is caught here.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw FileError(file, qt_error_string(errno));
    if (!S_ISREG(st.st_mode))
        throw FileError(file, S_ISDIR(st.st_mode) ? qt_error_string(EISDIR)
                                                  : QStringLiteral("is not a plain file"));
    return readOpenFileBytes(fd.get(), file);
}

QString BlogPath::plainFileFault(const QString& folder, QStringView path) {
    if (const QString fault = pathFault(path); !fault.isEmpty())
        return fault;
    // O_PATH opens no content, so an unreadable file passes and a FIFO cannot block.
    const UniqueFd fd(open(folder, path, O_PATH | O_CLOEXEC, Links::None));
    if (!fd) {
        if (errno == EXDEV || errno == ELOOP)
            return QStringLiteral("is a symbolic link, or lies behind one, and may lead "
                                  "outside the blog folder");
        return qt_error_string(errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return qt_error_string(errno);
    // Also catches a link in last place after the stepwise fallback, where O_PATH with O_NOFOLLOW
    // opens the link itself instead of failing.
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("is not a plain file");
    return QString();
}

} // namespace inkwick
