// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/UploadFailure.h"

#include "upload/RsyncOutput.h"
#include "upload/UploadDestination.h"

#include <QRegularExpression>
#include <QStringList>

namespace inkwick {

namespace {

// Sorts a failed rsync run by the phrases in its error output and, where those say nothing, by its
// exit code, then words the failure for the person. message() asks classify() for the reason and
// fills that reason's sentence with the destination's names and an excerpt of the output, cut out
// by detail() or systemReason(). leftBehind() and notStarted() word their own cases without
// classifying. No state is kept between calls apart from the compiled patterns, but classify()
// depends on the order of its tests.
bool has(const QString& text, const char* words) {
    return text.contains(QLatin1String(words), Qt::CaseInsensitive);
}

// The lines of the error output that say what happened, without rsync's closing summary
// and the noise ssh writes when it has no terminal.
QString detail(const QString& errorOutput) {
    // Empty when nothing but blank and skipped lines came; callers that must give a reason then
    // fall back to the exit code.
    QStringList kept;
    for (const QString& raw : errorOutput.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("rsync error:")) ||
            line.startsWith(QLatin1String("Pseudo-terminal")) ||
            line.startsWith(QLatin1String("@@@")) ||
            line.startsWith(QLatin1String("rsync: connection unexpectedly closed")))
            continue;
        kept << line;
        // Four lines keep the message readable; they are joined with spaces into one sentence
        // part.
        if (kept.size() == 4)
            break;
    }
    return kept.join(QLatin1Char(' '));
}

// "(No such file or directory)" out of rsync's `... failed: No such file or directory (2)`.
QString systemReason(const QString& errorOutput) {
    // The lazy group stops at the first number in parentheses, so the path before "failed:" and
    // the error number both stay out. Output without this shape falls back to detail().
    static const QRegularExpression failed(QStringLiteral("failed: ([^\\n]*?) \\(\\d+\\)"));
    const QRegularExpressionMatch m = failed.match(errorOutput);
    return m.hasMatch() ? m.captured(1) : detail(errorOutput);
}

// ssh's refusal names the methods it tried, "Permission denied (publickey)."; rsync's
// system errors end in a number, "Permission denied (13)", and are not about the login.
bool loginRefused(const QString& errorOutput) {
    static const QRegularExpression refused(QStringLiteral("Permission denied \\([a-z]"),
                                            QRegularExpression::CaseInsensitiveOption);
    return refused.match(errorOutput).hasMatch();
}

// The sender could not open a file of the list: `send_files failed to open "<stage>/send/NAME":
// Permission denied (13)`. The name is the list's, below the folder of links.
const QRegularExpression& unreadableFile() {
    // Group 1 is the name, group 2 the reason: "/tmp/inkwick-upload-x/send/2026/a.php" gives
    // "2026/a.php". The stage prefix is optional; without it group 1 is the whole quoted path.
    static const QRegularExpression unreadable(QStringLiteral(
        "send_files failed to open \"(?:[^\"\\n]*/inkwick-upload-[^/\"\\n]*/send/)?([^\"\\n]*)\": "
        "([^\\n]*?) \\(\\d+\\)"));
    return unreadable;
}

} // namespace

// The first match wins, so narrow phrases stand before the broad ones and the bare exit codes that
// would also fit them.
UploadFailure::Reason UploadFailure::classify(int exitCode, const QString& e) {
    // Must come before the next test: ssh ends its warning about a changed key with "Host key
    // verification failed" too.
    if (has(e, "REMOTE HOST IDENTIFICATION HAS CHANGED") ||
        has(e, "has changed and you have requested strict checking"))
        return Reason::ChangedHostKey;
    if (has(e, "Host key verification failed") || has(e, "host key is known"))
        return Reason::UnknownHostKey;
    // Must come before NotWritable, which takes any "Permission denied", and before exit code 255,
    // which ssh also gives for a refused login.
    if (loginRefused(e) || has(e, "Too many authentication failures"))
        return Reason::LoginRefused;
    // "timed out" counts only beside ssh's own connect line, so that a timeout in a running
    // transfer is not taken for an unreachable server.
    if (has(e, "Could not resolve hostname") || has(e, "Connection refused") ||
        has(e, "No route to host") || has(e, "Network is unreachable") ||
        (has(e, "ssh: connect to host") && has(e, "timed out")))
        return Reason::Unreachable;
    if (exitCode == 127 || has(e, "rsync: command not found") || has(e, "rsync: not found"))
        return Reason::NoRsyncThere;
    // The system's words alone could concern any file; one of rsync's folder steps must be named
    // as well.
    if ((has(e, "change_dir") || has(e, "link_stat") || has(e, "mkdir \"")) &&
        has(e, "No such file or directory"))
        return Reason::MissingFolder;
    // Must come before NotWritable, since a local file that cannot be opened also reports
    // "Permission denied".
    if (unreadableFile().match(e).hasMatch())
        return Reason::Unreadable;
    if (has(e, "Read-only file system") || has(e, "Permission denied") ||
        has(e, "Operation not permitted"))
        return Reason::NotWritable;
    // Codes come last because they say least: 255 with "Connection refused" is already Unreachable
    // above, while 255 with no text ends up here.
    if (exitCode == 255 || exitCode == 12 || exitCode == 30 || exitCode == 35 ||
        has(e, "connection unexpectedly closed") || has(e, "Broken pipe") ||
        has(e, "Connection reset") || has(e, "Timeout, server") || has(e, "closed by remote host"))
        return Reason::ConnectionLost;
    return Reason::Other;
}

// Each arg() binds to its own literal and not to head, so a "%1" within a folder's name in head is
// never replaced.
QString UploadFailure::message(const UploadDestination& d, int exitCode,
                               const QString& errorOutput) {
    const QString where = d.displayName();
    const QString head = QStringLiteral("The upload to '%1' failed: ").arg(where);
    const bool ssh = d.kind() == UploadDestination::Kind::Ssh;
    switch (classify(exitCode, errorOutput)) {
    case Reason::UnknownHostKey:
        // Passing both values in one arg() call fills them in a single pass, so a "%" in a
        // bracketed host cannot be taken for a placeholder.
        return head + QStringLiteral("the host key of '%1' is not known on this computer, so "
                                     "the server cannot be trusted yet. Connect once with "
                                     "\"ssh %2\" in a terminal, check the key's fingerprint "
                                     "and accept it.")
                          .arg(where, d.sshLogin());
    case Reason::ChangedHostKey:
        return head + QStringLiteral("the host key of '%1' has changed since it was accepted. "
                                     "Someone may be intercepting the connection; ask the "
                                     "server's administrator before you accept the new key.")
                          .arg(where);
    case Reason::LoginRefused:
        return head + QStringLiteral("the server refused the login (%1). Inkwick logs in with "
                                     "your own ssh keys, agent and ~/.ssh/config and never asks "
                                     "for a password: \"ssh %2\" must work without one.")
                          .arg(detail(errorOutput), d.sshLogin());
    case Reason::Unreachable:
        return head +
               QStringLiteral("the server could not be reached (%1).").arg(detail(errorOutput));
    case Reason::ConnectionLost:
        // The exit code stands in when detail() has nothing, so that the parentheses are never
        // empty.
        return head + QStringLiteral("the connection was lost (%1). What was not sent stays on "
                                     "the list.")
                          .arg(detail(errorOutput).isEmpty() ? QStringLiteral("rsync ended with "
                                                                              "code %1")
                                                                   .arg(exitCode)
                                                             : detail(errorOutput));
    case Reason::MissingFolder:
        // An empty SSH folder means the login's home and is shown as "~". A local folder needs no
        // name here, as head already gives it.
        return head +
               (ssh ? QStringLiteral("the folder '%1' does not exist on '%2'.")
                          .arg(d.folder().isEmpty() ? QStringLiteral("~") : d.folder(), where)
                    : QStringLiteral("the folder does not exist."));
    case Reason::NotWritable:
        return head + QStringLiteral("the files cannot be written there (%1).")
                          .arg(systemReason(errorOutput));
    case Reason::Unreadable: {
        // classify() chose this reason with the same pattern on the same text, so the match
        // succeeds and both groups can be used.
        const QRegularExpressionMatch m = unreadableFile().match(errorOutput);
        return head + QStringLiteral("the file '%1' in the blog folder could not be read (%2). "
                                     "It stays on the list.")
                          .arg(RsyncOutput::decodeName(m.captured(1).toUtf8()), m.captured(2));
    }
    case Reason::NoRsyncThere:
        return head + QStringLiteral("rsync is not installed on '%1' (%2).")
                          .arg(where, detail(errorOutput));
    case Reason::Other:
        break;
    }
    // Reached for Reason::Other only: the output speaks for itself, or else the code does, as in
    // "rsync ended with code 23."
    const QString text = detail(errorOutput);
    return head +
           (text.isEmpty() ? QStringLiteral("rsync ended with code %1.").arg(exitCode) : text);
}

// The placeholders are numbered by argument, not by place in the sentence: %1 is the destination,
// %2 the work folder, %3 the reason.
QString UploadFailure::leftBehind(const UploadDestination& d, const QString& folder, int exitCode,
                                  const QString& errorOutput) {
    const QString text = detail(errorOutput);
    return QStringLiteral("The upload's hidden folder '%2' of unfinished files stays on '%1' "
                          "(%3). The pages there are complete, and the next upload removes it.")
        .arg(d.displayName(), folder,
             text.isEmpty() ? QStringLiteral("rsync ended with code %1").arg(exitCode) : text);
}

// Takes the reason as the caller gives it, since a program that never ran has no exit code or
// output to classify.
QString UploadFailure::notStarted(const QString& program, const QString& reason) {
    return QStringLiteral("The upload could not start: '%1' could not be run (%2). Inkwick "
                          "uploads with rsync and ssh: install the rsync and openssh-client "
                          "packages.")
        .arg(program, reason);
}

} // namespace inkwick
