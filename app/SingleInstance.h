#pragma once

#include <QLockFile>
#include <QString>

namespace inkwick {

// One running program per user: a lock file in the settings folder. A lock left behind by a
// run that died is taken over.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockFile);

    // False when another live run holds the lock.
    bool acquire();

    static QString defaultLockFile(); // "<config folder>/Inkwick.lock"

private:
    QLockFile m_lock;
};

} // namespace inkwick
