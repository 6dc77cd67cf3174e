// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/UploadDestination.h"

#include <QDir>

namespace inkwick {

namespace {

bool hasControl(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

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

    if (text.startsWith(QLatin1Char('/')) || text == QLatin1String("~") ||
        text.startsWith(QLatin1String("~/"))) {
        if (!portTrimmed.isEmpty())
            return fail(error, QStringLiteral("A port is only for an SSH destination."));
        QString path = text;
        if (path.startsWith(QLatin1Char('~')))
            path = QDir::homePath() + path.mid(1);
        d.m_kind = Kind::Folder;
        d.m_folder = QDir::cleanPath(path);
        return d;
    }

    // [user@]host:folder; a "/" before the first ":" makes it a relative local path.
    const qsizetype colon = text.startsWith(QLatin1Char('[')) || text.contains(QLatin1String("@["))
                                ? text.indexOf(QLatin1Char(':'), text.indexOf(QLatin1Char(']')))
                                : text.indexOf(QLatin1Char(':'));
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (colon < 0 || (slash >= 0 && slash < colon))
        return fail(error, QStringLiteral("Give the upload destination as user@host:folder for "
                                          "SSH, or as a local folder starting with / or ~."));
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
