// SPDX-License-Identifier: LGPL-2.1-or-later
// The library is installed for other programs and links nothing of Inkwick's, so it keeps
// this small durable write of its own; Inkwick itself writes every file through core/FileBytes.
#include "DurableWrite.h"

#include <tarrow/Error.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarrow {

namespace {

[[noreturn]] void fail(const QString& path, const char* step, int error) {
    throw Error(quint32(error),
                QStringLiteral("%1: %2: %3")
                    .arg(path, QLatin1String(step), QString::fromLocal8Bit(std::strerror(error))));
}

// Closes the new file and removes it unless it was renamed into place.
class TemporaryFile {
public:
    TemporaryFile(QByteArray name, int fd) : m_name(std::move(name)), m_fd(fd) {}
    ~TemporaryFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_renamed)
            ::unlink(m_name.constData());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }
    const QByteArray& name() const { return m_name; }
    // Closes the descriptor; the error number of a failed close, else 0.
    int close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }
    void renamed() { m_renamed = true; }

private:
    QByteArray m_name;
    int m_fd;
    bool m_renamed = false;
};

} // namespace

void replaceFileDurably(const QString& path, const QByteArray& bytes) {
    // Through a link the file it names is replaced, and the link stays.
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : path;
    if (target.isEmpty())
        fail(path, "cannot be resolved", ENOENT);
    const QByteArray native = QFile::encodeName(target);

    struct stat old {};
    if (::stat(native.constData(), &old) != 0)
        fail(target, "cannot be read", errno);

    // Beside the file, named after it; a long name is cut (at the start of a character) so
    // that the temporary one stays within the system's limit of 255 bytes.
    const qsizetype slash = native.lastIndexOf('/');
    QByteArray leaf = native.mid(slash + 1);
    constexpr qsizetype kept = 200;
    if (leaf.size() > kept) {
        qsizetype cut = kept;
        while (cut > 0 && (static_cast<unsigned char>(leaf[cut]) & 0xC0) == 0x80)
            --cut;
        leaf.truncate(cut);
    }
    QByteArray pattern = native.left(slash + 1) + leaf + ".tarrow-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        fail(target, "no new file can be made beside it", errno);
    TemporaryFile temporary(pattern, fd);

    if (::fchmod(fd, old.st_mode & 07777) != 0)
        fail(target, "its permissions cannot be kept", errno);

    // write() may take less than it is given, or be interrupted; a full disk or a size
    // limit shows only as a short count followed by an error.
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(target, "cannot be written", errno);
        }
        if (written == 0)
            fail(target, "cannot be written", EIO);
        data += written;
        left -= written;
    }
    if (::fsync(fd) != 0)
        fail(target, "cannot be synced to disk", errno);
    if (const int error = temporary.close())
        fail(target, "cannot be written", error);

    if (::rename(temporary.name().constData(), native.constData()) != 0)
        fail(target, "cannot be replaced", errno);
    temporary.renamed();

    // The rename itself reaches the disk only with its folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        fail(target, "its folder cannot be synced to disk", errno);
    const int synced = ::fsync(dir) == 0 ? 0 : errno;
    ::close(dir);
    if (synced != 0)
        fail(target, "its folder cannot be synced to disk", synced);
}

} // namespace tarrow
