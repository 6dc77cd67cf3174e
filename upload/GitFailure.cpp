// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/GitFailure.h"

#include <QStringList>

namespace inkwick {

namespace {

// Turns the text git wrote on a failed step into one message for the user. message() hands the
// same output to classify(), which picks a reason from known phrases, and to detail(), which
// shortens it to the lines worth quoting, then puts the result behind the name of the working
// copy. classify() reads the full text, so a phrase counts even where detail() drops its line. The
// functions share no state, and phrases are compared without regard to case.
bool has(const QString& text, const char* words) {
    return text.contains(QLatin1String(words), Qt::CaseInsensitive);
}

} // namespace

// Trimming comes before the tests, so that indentation or a carriage return cannot hide a prefix.
// Of the lines "To host", "! [rejected] main" and "Done", the middle one is left. The result is
// empty when no line is kept.
QString GitFailure::detail(const QString& output) {
    QStringList kept;
    for (const QString& raw : output.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("hint:")) ||
            line.startsWith(QLatin1String("To ")) || line == QLatin1String("Done") ||
            line.startsWith(QLatin1String("error: failed to push some refs")))
            continue;
        kept << line;
        // Three lines bound the length of the quote; what follows them is not looked at.
        if (kept.size() == 3)
            break;
    }
    return kept.join(QLatin1Char(' '));
}

// The first match wins, so the order decides for output with several phrases: "[remote rejected]
// main (non-fast-forward)" is Refused, not Behind. Place a new phrase with that in mind. The
// phrases are English, so output in another language ends as Other.
GitFailure::Reason GitFailure::classify(const QString& e) {
    if (has(e, "Host key verification failed") || has(e, "REMOTE HOST IDENTIFICATION"))
        return Reason::UnknownHostKey;
    if (has(e, "Permission denied (") || has(e, "Authentication failed") ||
        has(e, "could not read Username") || has(e, "could not read Password") ||
        has(e, "terminal prompts disabled") || has(e, "Too many authentication failures"))
        return Reason::Login;
    if (has(e, "Could not resolve host") || has(e, "Connection refused") ||
        has(e, "Network is unreachable") || has(e, "No route to host") ||
        has(e, "Connection timed out") || has(e, "Operation timed out") ||
        has(e, "Connection closed by") || has(e, "Connection reset"))
        return Reason::Unreachable;
    if (has(e, "does not appear to be a git repository") || has(e, "Repository not found") ||
        has(e, "repository not found"))
        return Reason::NoRepository;
    if (has(e, "hook declined") || has(e, "[remote rejected]") || has(e, "protected branch"))
        return Reason::Refused;
    if (has(e, "non-fast-forward") || has(e, "[rejected]") || has(e, "fetch first"))
        return Reason::Behind;
    if (has(e, "dubious ownership"))
        return Reason::NotTrusted;
    if (has(e, "Please tell me who you are") || has(e, "unable to auto-detect email") ||
        has(e, "empty ident"))
        return Reason::NoIdentity;
    return Reason::Other;
}

QString GitFailure::message(const QString& workingCopy, const QString& output) {
    // The calls of arg(why) below act on the literal they follow, before it is joined to this
    // head, so a "%1" in the folder's own name is left as it stands.
    const QString head =
        QStringLiteral("The upload through the git working copy '%1' failed: ").arg(workingCopy);
    const QString why = detail(output);
    switch (classify(output)) {
    case Reason::Login:
        return head + QStringLiteral("the server refused the login (%1). Inkwick pushes with "
                                     "your own ssh keys and git credential helper and never asks "
                                     "for or keeps a password: \"git push\" in the working copy "
                                     "must work without a prompt.")
                          .arg(why);
    case Reason::UnknownHostKey:
        return head + QStringLiteral("the server's host key is not known on this computer, or "
                                     "has changed (%1). Run \"git push\" once in a terminal and "
                                     "check the key's fingerprint.")
                          .arg(why);
    case Reason::Unreachable:
        return head + QStringLiteral("the server could not be reached (%1).").arg(why);
    case Reason::NoRepository:
        return head + QStringLiteral("the repository was not found on the server (%1).").arg(why);
    case Reason::Behind:
        return head + QStringLiteral("the branch on the server has commits that the working copy "
                                     "lacks. Bring them into the working copy (\"git pull\") and "
                                     "upload again; the new commit stays in the working copy.");
    case Reason::Refused:
        return head + QStringLiteral("the server refused the push (%1). The commit stays in the "
                                     "working copy and the next upload pushes it.")
                          .arg(why);
    case Reason::NotTrusted:
        return head + QStringLiteral("git does not trust the working copy, as another user owns "
                                     "it (%1).")
                          .arg(why);
    case Reason::NoIdentity:
        return head + QStringLiteral("git does not know whose commit it is: set your name and "
                                     "e-mail address with \"git config --global user.name\" and "
                                     "\"git config --global user.email\".");
    case Reason::Other:
        break;
    }
    // Here git's text stands as the whole reason, so an empty detail needs words of its own.
    return head + (why.isEmpty() ? QStringLiteral("git gave no reason.") : why);
}

} // namespace inkwick
