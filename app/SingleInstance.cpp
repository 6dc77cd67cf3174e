// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include "core/UniqueFd.h"

#include "core/AppPaths.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace inkwick {

namespace {

// Why no file can be made beside lockFile: the system's reason for a new file there.
QString reasonNoFileCanBeMade(const QString& lockFile) {
    // The process id keeps probes of different runs apart: process 1234 tries
    // "Inkwick.lock.probe-1234" beside "Inkwick.lock".
    const QByteArray probe =
        QFile::encodeName(lockFile + QStringLiteral(".probe-") + QString::number(::getpid()));
    // O_EXCL refuses a file that is already there, so the unlink below removes only what this call
    // made.
    if (!UniqueFd(::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)))
        return QString::fromLocal8Bit(std::strerror(errno));
    ::unlink(probe.constData());
    // The probe could be made, so the system has no reason to offer and a general one stands in.
    return QStringLiteral("the lock file cannot be written");
}

} // namespace

SingleInstance::SingleInstance(const QString& lockFile) : m_file(lockFile), m_lock(lockFile) {
    // A lock is stale only when its process is gone, never because it is old.
    m_lock.setStaleLockTime(0);
}

SingleInstance::Result SingleInstance::acquire() {
    // Waits up to 100 ms for a holder that is just letting go.
    if (m_lock.tryLock(100)) {
        m_result = Result::Acquired;
    } else if (m_lock.error() == QLockFile::LockFailedError) {
        m_result = Result::Running;
    } else {
        // The reason is looked up now, while the cause is likely still there, and kept for
        // message().
        m_result = Result::CannotLock;
        m_reason = reasonNoFileCanBeMade(m_file);
    }
    return m_result;
}

// Speaks of the last acquire(). Before the first one the result is Acquired, so the text is empty.
QString SingleInstance::message() const {
    switch (m_result) {
    case Result::Running:
        return QStringLiteral("Inkwick is already running");
    case Result::CannotLock:
        // All three values go in through one arg() call, so a "%1" inside a path is not taken for
        // a marker.
        return QStringLiteral("Inkwick cannot start: it cannot make its lock file '%1' in the "
                              "settings folder '%2': %3.  Please make that folder writable.")
            .arg(QFileInfo(m_file).fileName(), QFileInfo(m_file).absolutePath(), m_reason);
    case Result::Acquired:
        break;
    }
    return QString();
}

QString SingleInstance::defaultLockFile() {
    return AppPaths::configFolder() + QStringLiteral("/Inkwick.lock");
}

} // namespace inkwick
