// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/UploadTools.h"

#include "upload/UploadDestination.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace inkwick {

// The program stays the first word: Uploader::runConfig drops it, and remoteShell quotes it along
// with the rest. A silent server is given up after about 30 seconds, 3 unanswered probes sent 10
// seconds apart.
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
    // Port 0 or below adds no -p, so ssh takes the port from its own configuration or its default.
    if (destination.port() > 0)
        words << QStringLiteral("-p") << QString::number(destination.port());
    // ssh keeps the first value it gets for an option, so these words can add settings but not
    // override the -o values above.
    words << sshOptions;
    return words;
}

// For example, ssh, -p and 2222 become 'ssh' '-p' '2222'; the quotes keep a word with spaces
// whole.
std::optional<QString> UploadTools::remoteShell(const QStringList& words) {
    QStringList quoted;
    for (const QString& word : words) {
        if (word.contains(QLatin1Char('\'')))
            return std::nullopt;
        quoted << QLatin1Char('\'') + word + QLatin1Char('\'');
    }
    return quoted.join(QLatin1Char(' '));
}

QProcessEnvironment UploadTools::environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LANG and the other LC_ variables, so setting it alone is enough.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // Our own -e decides the remote shell.
    env.remove(QStringLiteral("RSYNC_RSH"));
    // git works on the working copy it is pointed at, never on one these would name instead.
    for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY",
                             "GIT_NAMESPACE", "GIT_CEILING_DIRECTORIES"})
        env.remove(QLatin1String(name));
    // No prompt: there is no terminal for it; a login that needs one fails with its reason.
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    return env;
}

QString UploadTools::locate(const QString& program) {
    // A name with a slash is taken as a path, returned as given and not searched for on PATH.
    if (program.contains(QLatin1Char('/')))
        return QFileInfo(program).isExecutable() ? program : QString();
    return QStandardPaths::findExecutable(program);
}

QString UploadTools::missingTool(const QString& program, const QString& package) {
    // The two-argument arg() fills both %2 places in one pass.
    return QStringLiteral("This destination needs %1, which is not installed on this computer. "
                          "Install the Debian package %2 (sudo apt install %2).")
        .arg(program, package);
}

} // namespace inkwick
