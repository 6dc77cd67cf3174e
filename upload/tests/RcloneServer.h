// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace inkwick::test {

// rclone serving a temporary folder over WebDAV or SFTP on a free loopback port, and an
// rclone.conf of the test's own that names it "site"; RCLONE_CONFIG points at that file
// while the object lives. The server's log says which files arrived, in order. Nothing of
// the person's own rclone set-up is read or written.
class RcloneServer {
public:
    enum class Kind { WebDav, Sftp };
    explicit RcloneServer(Kind kind);
    ~RcloneServer();

    // Empty when the server runs; else why it could not (the test is then skipped).
    const QString& problem() const { return m_problem; }
    // The folder the server serves: what "site:" names.
    QString root() const { return m_dir.filePath(QStringLiteral("root")); }
    QString config() const { return m_dir.filePath(QStringLiteral("rclone.conf")); }
    // A configuration with the same remote logging in with a key the server does not know.
    QString configWithStrangerKey() const;
    // The files the server received, in the order it said so.
    QStringList arrivals() const;

    void stop();
    void start();

private:
    QString writeConfig(const QString& name, const QString& key) const;

    Kind m_kind;
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_problem;
    int m_port = 0;
    QByteArray m_formerConfig;
};

} // namespace inkwick::test
