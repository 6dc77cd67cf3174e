// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace inkwick::test {

// A server on a free loopback port serving a temporary folder: rclone over WebDAV or SFTP,
// or an S3 server (s3rver, from npm) with the bucket "site"; and an rclone.conf of the
// test's own that names it "site", which RCLONE_CONFIG points at while the object lives. The
// server's log says which files arrived, in order. Nothing of the person's own rclone or
// AWS set-up is read or written.
class RcloneServer {
public:
    enum class Kind { WebDav, Sftp, S3 };
    explicit RcloneServer(Kind kind);
    ~RcloneServer();

    // Empty when the server runs; else why it could not (the test is then skipped).
    const QString& problem() const { return m_problem; }
    // The folder the server keeps its files in.
    QString root() const { return m_dir.filePath(QStringLiteral("root")); }
    // rclone's name for a folder there ("site:blog", in the bucket for S3).
    QString target(const QString& folder) const;
    // The files of that folder with their bytes, by path, as the server holds them.
    QMap<QString, QByteArray> files(const QString& folder) const;
    // Puts a file there, as someone else's upload did before.
    void put(const QString& path, const QByteArray& bytes) const;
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
    QByteArray m_formerCaBundle;
};

} // namespace inkwick::test
