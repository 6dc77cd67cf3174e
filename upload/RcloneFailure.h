// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace inkwick {

// Turns rclone's errors into a message that names the remote and the reason in plain words:
// a remote missing from the configuration, the login, the network, permission, a missing
// bucket or folder.
class RcloneFailure {
public:
    enum class Reason { NoRemote, Login, Unreachable, Permission, NoBucket, Other };

    static Reason classify(const QString& errors);
    static QString message(const QString& target, const QString& errors);
    // The first lines of rclone's errors, without its time stamps and summaries.
    static QString detail(const QString& errors);
};

} // namespace inkwick
