// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace inkwick::test {

// A private sshd on a free loopback port, with a throw-away host key and one authorised
// user key in a temporary folder. It reads no system configuration and is stopped (with
// every session it forked) when the object goes. The client options it gives read nothing
// of ~/.ssh either.
class SshServer {
public:
    SshServer();
    ~SshServer();

    // Empty when the server runs; else why it could not (the test is then skipped).
    const QString& problem() const { return m_problem; }
    int port() const { return m_port; }
    QString folder() const { return m_dir.path(); }
    QString user() const;

    // ssh options for a client that trusts this server's key and logs in with the user key.
    QStringList clientOptions() const;
    // The same with another known-hosts file and key, for the refusals.
    QStringList clientOptions(const QString& knownHosts, const QString& key) const;
    QString knownHosts() const { return m_dir.filePath(QStringLiteral("known_hosts")); }
    QString userKey() const { return m_dir.filePath(QStringLiteral("user_key")); }
    // A fresh key pair in the folder; returns the private key's path.
    QString makeKey(const QString& name) const;
    // A known-hosts file naming another key for this server.
    QString knownHostsWithWrongKey() const;
    // A client configuration file with the given text; returns its path.
    QString clientConfig(const QString& name, const QString& text) const;

    // Stops the server and every session under it, as a server going down does.
    void stop();
    // Starts it again after stop(), on the same port with the same keys.
    void start();

private:
    QTemporaryDir m_dir;
    QProcess m_sshd;
    QString m_problem;
    int m_port = 0;
};

} // namespace inkwick::test
