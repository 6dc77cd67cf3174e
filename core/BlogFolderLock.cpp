// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/BlogFolderLock.h"

#include "core/Ui.h"
#include "core/UniqueFd.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace inkwick {

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

BlogFolderLock::BlogFolderLock(QString folder)
    : m_folder(std::move(folder)), m_path(m_folder + QLatin1Char('/') + leafName()) {}

BlogFolderLock::~BlogFolderLock() {
    unlock();
}

BlogFolderLock::State BlogFolderLock::tryOnce() {
    const QByteArray path = QFile::encodeName(m_path);
    // Never through a link: the lock file is ours, inside the folder.
    UniqueFd fd(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            if (!QFileInfo(m_folder).isDir())
                return State::NoFolder;
        }
        m_reason = systemReason(error);
        return State::Failed;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        QByteArray pid(32, '\0');
        const ssize_t got = ::pread(fd.get(), pid.data(), pid.size() - 1, 0);
        if (error == EWOULDBLOCK) {
            m_holder = got > 0 ? QByteArray(pid.constData()).trimmed().toLongLong() : 0;
            return State::Busy;
        }
        m_reason = systemReason(error);
        return State::Failed;
    }
    // The holder before us may have removed the file between our open and our lock: the
    // lock then guards a file nobody else will find. Only the file under the name counts.
    struct stat held {};
    struct stat named {};
    if (::fstat(fd.get(), &held) != 0 || ::lstat(path.constData(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino)
        return State::Unlocked; // try again
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd.get(), 0) != 0 ||
        ::pwrite(fd.get(), pid.constData(), size_t(pid.size()), 0) < 0) {
        // The lock is held all the same; the number only helps the message of another run.
    }
    m_fd = std::move(fd);
    return State::Locked;
}

BlogFolderLock::State BlogFolderLock::lock(int waitMs) {
    if (m_state == State::Locked)
        return m_state;
    m_reason.clear();
    m_holder = 0;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        m_state = tryOnce();
        if (m_state == State::Unlocked)
            continue;
        if (m_state != State::Busy || waited.elapsed() >= waitMs)
            return m_state;
        QThread::msleep(50);
    }
}

void BlogFolderLock::unlock() {
    if (!m_fd)
        return;
    // Removed while still locked, so a program that opens the name from now on makes a new
    // file and does not wait on this one.
    ::unlink(QFile::encodeName(m_path).constData());
    m_fd.reset();
    m_state = State::Unlocked;
}

QString BlogFolderLock::message() const {
    switch (m_state) {
    case State::Busy:
        return QStringLiteral("Another program is adding an entry to this blog or changing its "
                              "files: the blog folder '%1' is in use by another Inkwick%2.  "
                              "Nothing was changed.  Please try again when it has finished.")
            .arg(m_folder,
                 m_holder > 0 ? QStringLiteral(" (process %1)").arg(m_holder) : QString());
    case State::Failed:
        return QStringLiteral("The blog folder '%1' cannot be locked for writing: '%2' cannot "
                              "be made: %3.  Nothing was changed.")
            .arg(m_folder, m_path, m_reason);
    default:
        return QString();
    }
}

bool BlogFolderLock::run(const QString& folder, Ui& ui, const QString& title,
                         const std::function<void()>& command, int waitMs, const QString& kept) {
    BlogFolderLock lock(folder);
    const State state = lock.lock(waitMs);
    if (state == State::Busy || state == State::Failed) {
        ui.message(state == State::Busy ? MsgIcon::Exclamation : MsgIcon::Critical, title,
                   kept.isEmpty() ? lock.message() : lock.message() + QStringLiteral("  ") + kept);
        return false;
    }
    command();
    return true;
}

} // namespace inkwick
