// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/UploadDestination.h"

#include <QDir>

namespace inkwick {

namespace {

// Turns what the person typed into a checked destination, and that back into arguments for ssh and
// rsync. parse() first tells a local folder from an SSH address, then splits the address at its
// colon and its last @ and tests host, login and port; a part that fails ends in fail() and no
// destination. displayName(), sshLogin() and rsyncTarget() test nothing themselves and rely on
// parse() having done so.
bool hasControl(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// ASCII only, unlike QChar::isLetterOrNumber(), so spaces, quotes, slashes and look-alike letters
// from other scripts stay out of host and login names.
bool isNameChar(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
           c == QLatin1Char('-') || c == QLatin1Char('_');
}

// A host name, an ssh alias or an address; never something ssh would read as an option.
bool validHost(const QString& host) {
    if (host.isEmpty() || host.startsWith(QLatin1Char('-')))
        return false;
    // Brackets hold an IPv6 address, whose colons a plain name may not have; % admits a zone, as
    // in [fe80::1%eth0].
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        const QString inner = host.mid(1, host.size() - 2);
        if (inner.isEmpty())
            return false;
        for (const QChar c : inner) {
            if (!isNameChar(c) && c != QLatin1Char(':') && c != QLatin1Char('%'))
                return false;
        }
        return true;
    }
    for (const QChar c : host) {
        if (!isNameChar(c))
            return false;
    }
    return true;
}

// A login name; some hosts use an e-mail address, so "@" and "+" may stand in it.
bool validUser(const QString& user) {
    if (user.isEmpty() || user.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : user) {
        if (!isNameChar(c) && c != QLatin1Char('@') && c != QLatin1Char('+'))
            return false;
    }
    return true;
}

std::optional<UploadDestination> fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return std::nullopt;
}

std::optional<UploadDestination> daemon(QString* error, const QString& text) {
    return fail(error, QStringLiteral("'%1' names an rsync daemon; Inkwick uploads over SSH only: "
                                      "use user@host:folder.")
                           .arg(text));
}

bool hasForm(const QString& text, const char* word) {
    const QLatin1String prefix(word);
    return text.startsWith(prefix) && text.size() > prefix.size() && text[prefix.size()].isSpace();
}

// An absolute local folder, "~" standing for the home folder; empty when it is none.
QString localFolder(const QString& text) {
    if (!text.startsWith(QLatin1Char('/')) && text != QLatin1String("~") &&
        !text.startsWith(QLatin1String("~/")))
        return {};
    QString path = text;
    if (path.startsWith(QLatin1Char('~')))
        path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(path);
}

// "remote:path" of the person's rclone configuration. A name of letters, digits, "_", "-"
// and "." that does not start with "-": never an option, never a ":backend:" or
// "remote,key=value:" string that would set up a connection of its own.
bool validRcloneTarget(const QString& target, QString* remote) {
    const qsizetype colon = target.indexOf(QLatin1Char(':'));
    if (colon <= 0 || target.startsWith(QLatin1Char('-')))
        return false;
    *remote = target.left(colon);
    for (const QChar c : *remote) {
        if (!isNameChar(c))
            return false;
    }
    return true;
}

} // namespace

std::optional<UploadDestination> UploadDestination::parse(const QString& typed,
                                                          const QString& portText, QString* error) {
    const QString text = typed.trimmed();
    const QString portTrimmed = portText.trimmed();
    UploadDestination d;
    if (text.isEmpty())
        return d;
    if (hasControl(text))
        return fail(error, QStringLiteral("The upload destination holds a control character."));
    // rsync reads "rsync://" in any case as its plain daemon protocol: no ssh, no host key.
    if (text.startsWith(QLatin1String("rsync://"), Qt::CaseInsensitive))
        return daemon(error, text);

    // The new forms have a space after the word, so "git:site" stays the folder "site" of an
    // ssh host named git, as it always was.
    if (hasForm(text, "git:")) {
        if (!portTrimmed.isEmpty())
            return fail(error, QStringLiteral("A port is only for an SSH destination; a git "
                                              "working copy pushes to the address it was "
                                              "cloned from."));
        const QString folder = localFolder(text.mid(4).trimmed());
        if (folder.isEmpty())
            return fail(error, QStringLiteral("Give a git destination as \"git: \" and the "
                                              "folder of the working copy, starting with / or "
                                              "~, e.g. git: ~/pages."));
        d.m_kind = Kind::Git;
        d.m_folder = folder;
        return d;
    }
    if (hasForm(text, "rclone:")) {
        if (!portTrimmed.isEmpty())
            return fail(error, QStringLiteral("A port is only for an SSH destination; an rclone "
                                              "remote has its port in rclone's configuration."));
        const QString target = text.mid(7).trimmed();
        QString remote;
        if (!validRcloneTarget(target, &remote))
            return fail(error, QStringLiteral("Give an rclone destination as \"rclone: \" and "
                                              "a remote of your rclone configuration with its "
                                              "path, e.g. rclone: site:bucket/blog. A remote's "
                                              "name is letters, digits, '_', '-' and '.'."));
        d.m_kind = Kind::Rclone;
        d.m_host = remote;
        d.m_folder = target;
        return d;
    }

    if (const QString folder = localFolder(text); !folder.isEmpty()) {
        if (!portTrimmed.isEmpty())
            return fail(error, QStringLiteral("A port is only for an SSH destination."));
        d.m_kind = Kind::Folder;
        d.m_folder = folder;
        return d;
    }

    // [user@]host:folder; a "/" before the first ":" makes it a relative local path.
    const qsizetype colon = text.startsWith(QLatin1Char('[')) || text.contains(QLatin1String("@["))
                                ? text.indexOf(QLatin1Char(':'), text.indexOf(QLatin1Char(']')))
                                : text.indexOf(QLatin1Char(':'));
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (colon < 0 || (slash >= 0 && slash < colon))
        return fail(error, QStringLiteral("Give the upload destination as user@host:folder for "
                                          "SSH, as a local folder starting with / or ~, as "
                                          "git: and a working copy's folder, or as rclone: "
                                          "and remote:path."));
    const QString login = text.left(colon);
    const QString folder = text.mid(colon + 1);
    // "host::module" would reach an rsync daemon without ssh.
    if (folder.startsWith(QLatin1Char(':')))
        return daemon(error, text);
    const qsizetype at = login.lastIndexOf(QLatin1Char('@'));
    const QString user = at >= 0 ? login.left(at) : QString();
    const QString host = login.mid(at + 1);
    if (!validHost(host))
        return fail(error, QStringLiteral("'%1' is not a host name.").arg(host));
    if (at >= 0 && !validUser(user))
        return fail(error, QStringLiteral("'%1' is not a login name.").arg(user));
    if (!portTrimmed.isEmpty()) {
        bool ok = false;
        const int port = portTrimmed.toInt(&ok);
        if (!ok || port < 1 || port > 65535 || portTrimmed.startsWith(QLatin1Char('+')))
            return fail(error,
                        QStringLiteral("The port must be a number from 1 to 65535, or empty."));
        d.m_port = port;
    }
    d.m_kind = Kind::Ssh;
    d.m_user = user;
    d.m_host = host;
    d.m_folder = folder;
    return d;
}

QString UploadDestination::displayName() const {
    return m_kind == Kind::Ssh ? m_host : m_folder;
}

QString UploadDestination::tool() const {
    switch (m_kind) {
    case Kind::Git:
        return QStringLiteral("git");
    case Kind::Rclone:
        return QStringLiteral("rclone");
    case Kind::None:
        return {};
    case Kind::Ssh:
    case Kind::Folder:
        break;
    }
    return QStringLiteral("rsync");
}

QString UploadDestination::toolPackage() const {
    // The Debian packages are named after the tools.
    return tool();
}

QString UploadDestination::loginAt(const QString& host) const {
    return m_user.isEmpty() ? host : m_user + QLatin1Char('@') + host;
}

QString UploadDestination::sshLogin() const {
    // rsync wants an IPv6 address in brackets; ssh takes the bare address, and only that
    // matches the address's Host blocks in the person's ssh configuration.
    if (m_host.startsWith(QLatin1Char('[')) && m_host.endsWith(QLatin1Char(']')))
        return loginAt(m_host.mid(1, m_host.size() - 2));
    return loginAt(m_host);
}

QString UploadDestination::rsyncTarget() const {
    QString folder = m_folder;
    if (m_kind == Kind::Ssh) {
        // The folder reaches the receiver as data, which no shell expands; the receiver starts
        // in the login's home, so "~/www" is "www" there.
        if (folder == QLatin1String("~"))
            folder.clear();
        else if (folder.startsWith(QLatin1String("~/")))
            folder = folder.mid(2);
        if (folder.isEmpty())
            folder = QStringLiteral(".");
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += QLatin1Char('.');
    return m_kind == Kind::Ssh ? loginAt(m_host) + QLatin1Char(':') + folder : folder;
}

} // namespace inkwick
