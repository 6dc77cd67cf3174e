// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/SmallTmpfs.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace inkwick::test {

// Mounts a tmpfs of limited size over a temporary folder, so that fill() can bring about a real
// full disk. If mounting isn't possible, m_mounted stays false and m_whyNot says why. The
// destructor unmounts only what was mounted here.
SmallTmpfs::SmallTmpfs(int kilobytes) {
    if (::geteuid() != 0) {
        m_whyNot = QStringLiteral("mounting a small tmpfs needs root");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                options.constData()) != 0) {
        m_whyNot = QStringLiteral("cannot mount a tmpfs here: ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallTmpfs::~SmallTmpfs() {
    // MNT_DETACH lets the unmount succeed even while a file there is still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallTmpfs::fill() const {
    const int fd = ::open(QFile::encodeName(path() + QStringLiteral("/filler")).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'f');
    // A short write still counts as progress; the loop ends once a write takes nothing or fails.
    while (::write(fd, block.constData(), block.size()) > 0) {
    }
    // Whatever is left is smaller than a page; take it byte by byte.
    while (::write(fd, "f", 1) > 0) {
    }
    ::close(fd);
}

} // namespace inkwick::test
