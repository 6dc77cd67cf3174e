// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/UploadTools.h"

#include "upload/UploadDestination.h"

namespace inkwick {

// Builds the command words and the environment that Uploader gives to ssh and rsync. The list from
// sshCommand() either runs ssh directly, without its first word, or goes whole through
// remoteShell() to become one text for rsync. Both programs need environment(), since
// UploadFailure matches English messages.
QStringList UploadTools::sshCommand(const UploadDestination& destination, bool strict) const {
    QStringList words{ssh,
                      QStringLiteral("-o"),
                      QStringLiteral("BatchMode=yes"),
                      QStringLiteral("-o"),
                      QStringLiteral("ConnectTimeout=20"),
                      QStringLiteral("-o"),
                      QStringLiteral("ServerAliveInterval=10"),
                      QStringLiteral("-o"),
                      QStringLiteral("ServerAliveCountMax=3")};
    if (strict)
        words << QStringLiteral("-o") << QStringLiteral("StrictHostKeyChecking=yes");
    if (destination.port() > 0)
        words << QStringLiteral("-p") << QString::number(destination.port());
    // ssh keeps the first value it gets for an option, so these words cannot override the -o
    // settings above.
    words << sshOptions;
    return words;
}

std::optional<QString> UploadTools::remoteShell(const QStringList& words) {
    QStringList quoted;
    for (const QString& word : words) {
        if (word.contains(QLatin1Char('\'')))
            return std::nullopt;
        // The quotes keep a word with spaces, such as a key file's path, in one piece.
        quoted << QLatin1Char('\'') + word + QLatin1Char('\'');
    }
    return quoted.join(QLatin1Char(' '));
}

QProcessEnvironment UploadTools::environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // Our own -e decides the remote shell.
    env.remove(QStringLiteral("RSYNC_RSH"));
    return env;
}

} // namespace inkwick
