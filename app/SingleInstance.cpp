#include "app/SingleInstance.h"

#include "core/AppPaths.h"

namespace inkwick {

SingleInstance::SingleInstance(const QString& lockFile) : m_lock(lockFile) {
    // A lock is stale only when its process is gone, never because it is old.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::acquire() {
    return m_lock.tryLock(100);
}

QString SingleInstance::defaultLockFile() {
    return AppPaths::configFolder() + QStringLiteral("/Inkwick.lock");
}

} // namespace inkwick
