// SPDX-License-Identifier: GPL-3.0-or-later
#include "RcloneServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace inkwick::test {

namespace {

int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool keygen(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("ssh-keygen"),
            {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
             QStringLiteral("-N"), QString(), QStringLiteral("-f"), file});
    return p.waitForFinished(20000) && p.exitCode() == 0;
}

} // namespace

RcloneServer::RcloneServer(Kind kind) : m_kind(kind) {
    m_formerConfig = qgetenv("RCLONE_CONFIG");
    QDir().mkpath(root());
    m_port = freeLoopbackPort();
    if (kind == Kind::Sftp &&
        (!keygen(m_dir.filePath("host_key")) || !keygen(m_dir.filePath("user_key")) ||
         !keygen(m_dir.filePath("stranger_key")))) {
        m_problem = QStringLiteral("ssh-keygen failed");
        return;
    }
    if (kind == Kind::Sftp) {
        writeAll(m_dir.filePath("authorized_keys"), readAll(m_dir.filePath("user_key.pub")));
        writeAll(m_dir.filePath("known_hosts"), "[127.0.0.1]:" + QByteArray::number(m_port) + ' ' +
                                                    readAll(m_dir.filePath("host_key.pub")));
    }
    writeConfig(config(), m_dir.filePath("user_key"));
    qputenv("RCLONE_CONFIG", config().toLocal8Bit());
    start();
}

RcloneServer::~RcloneServer() {
    stop();
    if (m_formerConfig.isNull())
        qunsetenv("RCLONE_CONFIG");
    else
        qputenv("RCLONE_CONFIG", m_formerConfig);
}

QString RcloneServer::writeConfig(const QString& file, const QString& key) const {
    const QString text =
        m_kind == Kind::WebDav
            ? QStringLiteral("[site]\ntype = webdav\nurl = http://127.0.0.1:%1/\nvendor = other\n")
                  .arg(m_port)
            : QStringLiteral("[site]\ntype = sftp\nhost = 127.0.0.1\nport = %1\nuser = ann\n"
                             "key_file = %2\nknown_hosts_file = %3\n")
                  .arg(m_port)
                  .arg(key, m_dir.filePath("known_hosts"));
    writeAll(file, text.toUtf8());
    return file;
}

QString RcloneServer::configWithStrangerKey() const {
    return writeConfig(m_dir.filePath("stranger.conf"), m_dir.filePath("stranger_key"));
}

void RcloneServer::start() {
    const QString log = m_dir.filePath("server.log");
    QStringList args;
    if (m_kind == Kind::WebDav)
        args << "serve"
             << "webdav";
    else
        args << "serve"
             << "sftp"
             << "--key" << m_dir.filePath("host_key") << "--authorized-keys"
             << m_dir.filePath("authorized_keys");
    args << "--addr" << QStringLiteral("127.0.0.1:%1").arg(m_port)
         << (m_kind == Kind::WebDav ? "-v" : "-vv") << "--log-file" << log << "--config"
         << "/dev/null"
         << "--cache-dir" << m_dir.filePath("cache") << root();
    m_server.setStandardOutputFile(QProcess::nullDevice());
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("rclone"), args);
    const QByteArray ready = m_kind == Kind::WebDav ? "Server started on" : "server listening on";
    const qsizetype before = readAll(log).count(ready);
    const QDeadlineTimer deadline(20000);
    while (readAll(log).count(ready) == before && !deadline.hasExpired() &&
           !m_server.waitForFinished(50)) {
    }
    m_problem.clear();
    if (readAll(log).count(ready) == before) {
        m_problem = QStringLiteral("rclone serve did not start: ") +
                    QString::fromLocal8Bit(readAll(log)) + m_server.errorString();
        stop();
    }
}

void RcloneServer::stop() {
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.kill();
    m_server.waitForFinished(5000);
}

QStringList RcloneServer::arrivals() const {
    // Each file as the server began to write it: a PUT over WebDAV, an open for writing over
    // SFTP.
    static const QRegularExpression put(QStringLiteral("^\\S+ \\S+ INFO  : /(.*): PUT from "),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression opened(
        QStringLiteral("^\\S+ \\S+ DEBUG : /(.*): OpenFile: flags=O_WRONLY"),
        QRegularExpression::MultilineOption);
    QStringList names;
    const QString text = QString::fromUtf8(readAll(m_dir.filePath("server.log")));
    for (auto it = (m_kind == Kind::WebDav ? put : opened).globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace inkwick::test
