// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

namespace inkwick {

class UploadDestination;

// The programs an upload runs and the words added to their command lines. The program
// uses the system's rsync and ssh with the person's own ssh set-up; tests add their own
// key, known-hosts file and config (and may slow rsync down) without touching ~/.ssh.
struct UploadTools {
    QString rsync = QStringLiteral("rsync");
    QString ssh = QStringLiteral("ssh");
    QStringList sshOptions;   // added after Inkwick's own ssh options
    QStringList rsyncOptions; // added after Inkwick's own rsync options
    QString git = QStringLiteral("git");
    QString rclone = QStringLiteral("rclone");
    // Words before git's command ("-c", "core.sshCommand=..."), and added after Inkwick's own
    // rclone options; tests point them at their own servers.
    QStringList gitOptions;
    QStringList rcloneOptions;
    // False: every file is copied into the run's folder, as where the blog folder and the
    // temporary folder share no file system (tests take this way too).
    bool hardLinks = true;

    // ssh's words, program first. Never prompts (a prompt has no terminal to go to), notices
    // a dead connection, and never turns host-key checking off: `strict` forces the check
    // where the person's own configuration would skip it.
    QStringList sshCommand(const UploadDestination& destination, bool strict) const;

    // The words as rsync's -e option takes them (rsync splits that text itself); nothing
    // when a word holds a quote that its splitting cannot carry.
    static std::optional<QString> remoteShell(const QStringList& words);

    // rsync's and ssh's messages in the one language the program reads them in.
    static QProcessEnvironment environment();

    // The program's full path, found on PATH, or empty when it is not installed: tools are
    // started by their path, never through a shell.
    static QString locate(const QString& program);
    // The message for a destination whose tool is missing, naming its Debian package.
    static QString missingTool(const QString& program, const QString& package);
};

} // namespace inkwick
