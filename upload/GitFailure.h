// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace inkwick {

// Turns what git wrote when a step failed into a message that names the working copy and
// the reason in plain words: the login, the network, the repository or branch on the server,
// a refused push, or git's own set-up.
class GitFailure {
public:
    enum class Reason {
        Login,
        UnknownHostKey,
        Unreachable,
        NoRepository,
        Behind,  // the server's branch has commits the working copy lacks
        Refused, // a hook or a protection on the server said no
        NotTrusted,
        NoIdentity,
        Other,
    };

    static Reason classify(const QString& output);
    // output: git's error output and, for a push, its report.
    static QString message(const QString& workingCopy, const QString& output);
    // The lines of git's output that say what happened, without its hints.
    static QString detail(const QString& output);
};

} // namespace inkwick
