// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/RcloneFailure.h"

#include <QRegularExpression>
#include <QStringList>

namespace inkwick {

namespace {

// Sorts the text of rclone's errors into a few reasons and builds the sentence shown to the person
// from the reason and a short excerpt. The sorting is a case-insensitive search for known phrases
// in a fixed order, so a text with phrases of several reasons gets the first that matches. No
// state is kept between calls: message() hands the same error text to both classify() and
// detail().
bool has(const QString& text, const char* words) {
    return text.contains(QLatin1String(words), Qt::CaseInsensitive);
}

} // namespace

// Keeps at most two different lines, in the order they came, joined with a space. Text with
// nothing usable gives an empty string, for which message() has its own words when the reason is
// Other.
QString RcloneFailure::detail(const QString& errors) {
    static const QRegularExpression stamp(QStringLiteral(
        "^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d (ERROR|NOTICE|INFO|DEBUG)? *:? *"));
    QStringList kept;
    for (const QString& raw : errors.split(QLatin1Char('\n'))) {
        QString line = raw.trimmed();
        // The stamp goes first so that the tests below see the start of the words: a stamp
        // followed by "ERROR : a.jpg: denied" leaves "a.jpg: denied". The same error logged at two
        // times then also counts as a duplicate.
        line.remove(stamp);
        if (line.isEmpty() || line.startsWith(QLatin1String("Attempt ")) ||
            line.contains(QLatin1String("Transferred:")) ||
            line.startsWith(QLatin1String("Errors:")) ||
            line.startsWith(QLatin1String("Elapsed time")) ||
            line.startsWith(QLatin1String("Checks:")) || kept.contains(line))
            continue;
        kept << line;
        if (kept.size() == 2)
            break;
    }
    return kept.join(QLatin1Char(' '));
}

// The order of the tests decides: a text with both "SignatureDoesNotMatch" and "403 Forbidden" is
// Login, as that is tried before Permission.
RcloneFailure::Reason RcloneFailure::classify(const QString& e) {
    if (has(e, "didn't find section in config file") || has(e, "config file not found"))
        return Reason::NoRemote;
    if (has(e, "401 Unauthorized") || has(e, "Unauthorized") || has(e, "InvalidAccessKeyId") ||
        has(e, "SignatureDoesNotMatch") || has(e, "unable to authenticate") ||
        has(e, "handshake failed") || has(e, "authentication failed") ||
        has(e, "login incorrect") || has(e, "530 "))
        return Reason::Login;
    if (has(e, "NoSuchBucket") || has(e, "bucket does not exist") ||
        has(e, "directory not found") || has(e, "404 Not Found"))
        return Reason::NoBucket;
    if (has(e, "connection refused") || has(e, "no such host") || has(e, "i/o timeout") ||
        has(e, "network is unreachable") || has(e, "no route to host") ||
        has(e, "connection reset") || has(e, "EOF") || has(e, "dial tcp") ||
        has(e, "broken pipe") || has(e, "connection lost"))
        return Reason::Unreachable;
    if (has(e, "AccessDenied") || has(e, "403 Forbidden") || has(e, "permission denied") ||
        has(e, "Forbidden"))
        return Reason::Permission;
    return Reason::Other;
}

QString RcloneFailure::message(const QString& target, const QString& errors) {
    const QString head = QStringLiteral("The upload to '%1' failed: ").arg(target);
    const QString why = detail(errors);
    // "photos:blog/img" gives "photos". Without a colon indexOf() returns -1, and left(-1) is the
    // whole target.
    const QString remote = target.left(target.indexOf(QLatin1Char(':')));
    switch (classify(errors)) {
    case Reason::NoRemote:
        return head + QStringLiteral("your rclone configuration has no remote named '%1'. Set "
                                     "it up with \"rclone config\".")
                          .arg(remote);
    case Reason::Login:
        return head + QStringLiteral("the server refused the login (%1). Inkwick uses the keys "
                                     "and passwords of your rclone configuration and keeps none "
                                     "of its own: check them with \"rclone config\".")
                          .arg(why);
    case Reason::NoBucket:
        return head + QStringLiteral("the bucket or folder does not exist there (%1).").arg(why);
    case Reason::Unreachable:
        return head + QStringLiteral("the server could not be reached or the connection was "
                                     "lost (%1). What was not confirmed stays on the list.")
                          .arg(why);
    case Reason::Permission:
        return head + QStringLiteral("the files may not be written there (%1).").arg(why);
    case Reason::Other:
        break;
    }
    return head + (why.isEmpty() ? QStringLiteral("rclone gave no reason.") : why);
}

} // namespace inkwick
