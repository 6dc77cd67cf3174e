// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QString>

namespace inkwick {

// One running program per user: a lock file in the settings folder. A lock left behind by a
// run that died is taken over. A lock that cannot be made at all (a read-only or missing
// settings folder) is told apart from one that another run holds.
class SingleInstance {
public:
    enum class Result {
        Acquired,
        Running,    // another live run holds the lock
        CannotLock, // the lock file cannot be made: see message()
    };

    explicit SingleInstance(const QString& lockFile);

    Result acquire();
    // What to tell the person when acquire() did not succeed: "Inkwick is already running",
    // or the settings folder and the system's reason.
    QString message() const;

    static QString defaultLockFile(); // "<config folder>/Inkwick.lock"

private:
    QString m_file;
    QLockFile m_lock;
    Result m_result = Result::Acquired;
    QString m_reason;
};

} // namespace inkwick
