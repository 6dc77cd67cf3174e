// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FileBytes.h"

#include "core/FileError.h"
#include "core/UniqueFd.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace inkwick {

namespace {

const QLatin1String tempPrefix(".inkwick-");
const QLatin1String tempSuffix(".tmp");

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

QString reasonOf(int error) {
    return qt_error_string(error);
}

[[noreturn]] void fail(const QString& file, int error) {
    throw FileError(file, reasonOf(error));
}

QString folderOf(const QString& file) {
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : file.left(slash);
}

QString leafOf(const QString& file) {
    return file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
}

QString randomTag() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return tag;
}

// Writes every byte of the pieces, in as few calls as the system takes, going on after short
// writes and interruptions: a page written in pieces costs one call, not one per piece.
int writeAll(FileOps& ops, int fd, const BytePieces& pieces) {
    std::vector<iovec> left;
    left.reserve(size_t(pieces.size()));
    for (const QByteArrayView piece : pieces) {
        if (!piece.isEmpty())
            left.push_back({const_cast<char*>(piece.data()), size_t(piece.size())});
    }
    size_t first = 0;
    while (first < left.size()) {
        const int count = int(std::min<size_t>(left.size() - first, IOV_MAX));
        ssize_t n = ops.writev(fd, left.data() + first, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC; // the kernel took nothing: the disk has no room for it
        for (; first < left.size() && size_t(n) >= left[first].iov_len; ++first)
            n -= ssize_t(left[first].iov_len);
        if (n > 0) {
            left[first].iov_base = static_cast<char*>(left[first].iov_base) + n;
            left[first].iov_len -= size_t(n);
        }
    }
    return 0;
}

// The file a write really replaces: a symbolic link stays and what it points to changes.
QString resolvedTarget(const QString& file) {
    struct stat st {};
    if (::lstat(native(file).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return file;
    const QString canonical = QFileInfo(file).canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    return QFileInfo(file).symLinkTarget(); // dangling: the file it names is made
}

} // namespace

QByteArray readFileBytes(const QString& file) {
    // One open, one fstat and the reads: a page is read on every Add Entry.
    const UniqueFd fd(::open(native(file).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT)
            return QByteArray();
        fail(file, errno);
    }
    return readOpenFileBytes(fd.get(), file);
}

QByteArray readOpenFileBytes(int fd, const QString& file, qsizetype most) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(file, errno);
    if (S_ISDIR(st.st_mode))
        fail(file, EISDIR);
    const qsizetype limit = most < 0 ? std::numeric_limits<qsizetype>::max() / 2 : most + 1;
    QByteArray bytes;
    qsizetype size = 0;
    // The size is only where reading starts: a file that has grown meanwhile is read on.
    bytes.resize(std::min(limit, S_ISREG(st.st_mode) ? qsizetype(st.st_size) + 1 : 16384));
    for (;;) {
        if (size == limit)
            break;
        if (size == bytes.size())
            bytes.resize(std::min(limit, bytes.size() * 2));
        const ssize_t n = ::read(fd, bytes.data() + size, size_t(bytes.size() - size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(file, errno);
        }
        if (n == 0)
            break;
        size += n;
        // A plain file that gave less than asked for is at its end: no call to hear so.
        if (S_ISREG(st.st_mode) && size < bytes.size())
            break;
    }
    bytes.truncate(size);
    return bytes;
}

QString temporaryPathFor(const QString& target) {
    // Long leaves are cut so the temporary name stays within the system's name limit, which
    // counts bytes: the cut is made in the encoded name, at the start of a character.
    QString leaf = leafOf(target);
    constexpr qsizetype kept = 100;
    if (leaf.size() * 3 > kept) {
        const QByteArray encoded = native(leaf);
        if (encoded.size() > kept) {
            qsizetype cut = kept;
            while (cut > 0 && (static_cast<unsigned char>(encoded[cut]) & 0xC0) == 0x80)
                --cut;
            leaf = QFile::decodeName(encoded.left(cut));
        }
    }
    return folderOf(target) + QLatin1Char('/') + tempPrefix + leaf + QLatin1Char('.') +
           randomTag() + tempSuffix;
}

TempFile::TempFile(const QByteArray& bytes, const QString& target, FileOps& ops, Sync sync)
    : TempFile(BytePieces{QByteArrayView(bytes)}, target, ops, sync) {}

TempFile::TempFile(const BytePieces& pieces, const QString& target, FileOps& ops, Sync sync)
    : m_target(target), m_ops(&ops) {
    int fd = -1;
    QString path;
    for (int attempt = 0; fd < 0; ++attempt) {
        path = temporaryPathFor(target);
        fd = ops.open(native(path).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            fail(target, errno);
    }

    int error = 0;
    struct stat made {};
    if (::fstat(fd, &made) == 0)
        m_inode = made.st_ino;
    struct stat old {};
    const QByteArray targetName = native(target);
    if (::lstat(targetName.constData(), &old) == 0) {
        m_targetMode = old.st_mode;
        // A link keeps the permissions of the file it stands for.
        if (S_ISLNK(old.st_mode) && ::stat(targetName.constData(), &old) != 0)
            old.st_mode = 0;
        if (S_ISREG(old.st_mode) && ops.fchmod(fd, old.st_mode & 07777) != 0)
            error = errno;
    }
    if (error == 0)
        error = writeAll(ops, fd, pieces);
    if (error == 0 && sync == Sync::Later) {
        m_path = path;
        m_fd = fd;
        return;
    }
    if (error == 0 && ops.fdatasync(fd) != 0)
        error = errno;
    if (ops.close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ops.unlink(native(path).constData());
        fail(target, error);
    }
    m_path = path;
}

TempFile::~TempFile() {
    if (m_fd >= 0)
        m_ops->close(m_fd);
    if (!m_path.isEmpty())
        m_ops->unlink(native(m_path).constData());
}

TempFile::TempFile(TempFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_target(std::move(other.m_target)), m_ops(other.m_ops),
      m_fd(other.m_fd), m_targetMode(other.m_targetMode), m_inode(other.m_inode) {
    other.m_path.clear();
    other.m_fd = -1;
}

void TempFile::release() {
    if (m_fd >= 0)
        m_ops->close(m_fd);
    m_fd = -1;
    m_path.clear();
}

void TempFile::startWriteback() {
    if (m_fd >= 0)
        m_ops->startWriteback(m_fd);
}

void TempFile::syncData() {
    if (m_fd < 0)
        return;
    int error = 0;
    if (m_ops->fdatasync(m_fd) != 0)
        error = errno;
    const int fd = m_fd;
    m_fd = -1; // closed below whatever happens: a descriptor is never closed twice
    if (m_ops->close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        fail(m_target, error);
}

void TempFile::renameIntoPlace() {
    syncData();
    if (m_ops->rename(native(m_path).constData(), native(m_target).constData()) != 0)
        fail(m_target, errno); // the destructor removes the temporary file
    m_path.clear();
}

void syncFolder(const QString& folder, FileOps& ops) {
    const int fd = ops.open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        fail(folder, errno);
    int error = 0;
    if (ops.fsync(fd) != 0)
        error = errno;
    if (ops.close(fd) != 0 && error == 0)
        error = errno;
    // Some file systems cannot sync a folder at all; their renames are as safe as they get.
    if (error != 0 && error != EINVAL && error != ENOTSUP)
        fail(folder, error);
}

void writeFileBytes(const QByteArray& bytes, const QString& file, FileOps& ops) {
    const QString target = resolvedTarget(file);
    struct stat st {};
    if (::stat(native(target).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        fail(file, EISDIR); // the rename would otherwise say something less clear
    try {
        TempFile temp(bytes, target, ops);
        temp.renameIntoPlace();
        syncFolder(folderOf(target), ops);
    } catch (const FileError& e) {
        throw FileError(file, e.reason());
    }
}

bool writeNewFileBytes(const QByteArray& bytes, const QString& file, FileOps& ops) {
    struct stat st {};
    if (::lstat(native(file).constData(), &st) == 0)
        return false;
    TempFile temp(bytes, file, ops);
    // The rename never replaces a name and never follows one: a link, even a dangling one,
    // or a file put there meanwhile makes it fail with EEXIST.
    if (ops.renameNoReplace(native(temp.path()).constData(), native(file).constData()) != 0) {
        if (errno == EEXIST)
            return false;
        fail(file, errno);
    }
    temp.release();
    syncFolder(folderOf(file), ops);
    return true;
}

bool isTemporaryName(const QString& leaf) {
    return leaf.startsWith(tempPrefix) && leaf.endsWith(tempSuffix) &&
           leaf.size() > tempPrefix.size() + tempSuffix.size();
}

QStringList removeStaleTemporaryFiles(const QString& folder, FileOps& ops) {
    QStringList removed;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(native(folder).constData()),
                                                  ::closedir);
    if (!dir)
        return removed;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (std::strncmp(entry->d_name, tempPrefix.data(), size_t(tempPrefix.size())) != 0)
            continue; // most names: no need to decode them
        const QString leaf = QFile::decodeName(entry->d_name);
        if (!isTemporaryName(leaf))
            continue;
        const QString path = folder + QLatin1Char('/') + leaf;
        struct stat st {};
        if (::lstat(native(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (ops.unlink(native(path).constData()) == 0)
            removed.append(leaf);
    }
    return removed;
}

} // namespace inkwick
