// SPDX-License-Identifier: GPL-3.0-or-later
#include "RcloneServer.h"
#include "UploadRun.h"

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

// Runs a real server as a child process over a temporary folder, so that uploads can be checked
// against what reached the disk and what the server logged. The constructor saves the environment,
// picks a port, makes the SFTP keys, writes the client configuration and calls start(); the port
// comes first because known_hosts and the configuration both contain it. The log ties the methods
// together: start() waits for a ready line in it and arrivals() reads the received names from it.
// Folder, port and log outlast stop(), so a later start() carries on where the server left off.
// The destructor puts the environment back.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    // The port field is still zero here, which asks the kernel for a free port; getsockname then
    // tells which one it gave.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A file that is missing or cannot be opened reads as empty, so start() can poll a log that the
// server has not created yet.
QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Makes the private key at the given path and the public one beside it with ".pub" added. A tool
// that does not start, takes over 20 seconds or returns an error counts as failure.
bool keygen(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("ssh-keygen"),
            {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
             QStringLiteral("-N"), QString(), QStringLiteral("-f"), file});
    return p.waitForFinished(20000) && p.exitCode() == 0;
}

} // namespace

RcloneServer::RcloneServer(Kind kind) : m_kind(kind) {
    // A null value means the variable was not set; the destructor relies on that to choose between
    // unsetting it and restoring it.
    m_formerConfig = qgetenv("RCLONE_CONFIG");
    // A certificate bundle the machine names for AWS tools would be loaded for the plain
    // loopback server and fail.
    m_formerCaBundle = qgetenv("AWS_CA_BUNDLE");
    qunsetenv("AWS_CA_BUNDLE");
    if (kind == Kind::S3 && !QFile::exists(QStringLiteral(INKWICK_S3RVER))) {
        m_problem = QStringLiteral(INKWICK_S3RVER " is missing (scripts/install-deps runs npm ci "
                                                  "in tools/s3server)");
        // From here on the destructor still works: stop() does nothing without a process, and the
        // saved variables are put back.
        return;
    }
    QDir().mkpath(root());
    // Chosen once for the life of the object, so that known_hosts and the configuration stay right
    // when the server is stopped and started again.
    m_port = freeLoopbackPort();
    // The host key is the server's, the user key may log in, and the stranger key is left out of
    // authorized_keys so that a login with it is refused.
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
    // Stopped before the members go, since m_dir deletes the folder that the server is using.
    stop();
    if (!m_formerCaBundle.isNull())
        qputenv("AWS_CA_BUNDLE", m_formerCaBundle);
    if (m_formerConfig.isNull())
        qunsetenv("RCLONE_CONFIG");
    else
        qputenv("RCLONE_CONFIG", m_formerConfig);
}

// The key matters for SFTP alone; the other two kinds ignore it. The port is filled in first and
// both paths together in one call, so a percent sign in the first path is not taken for a place
// marker.
QString RcloneServer::writeConfig(const QString& file, const QString& key) const {
    const QString text =
        m_kind == Kind::WebDav
            ? QStringLiteral("[site]\ntype = webdav\nurl = http://127.0.0.1:%1/\nvendor = other\n")
                  .arg(m_port)
        : m_kind == Kind::S3
            ? QStringLiteral("[site]\ntype = s3\nprovider = Other\naccess_key_id = S3RVER\n"
                             "secret_access_key = S3RVER\nendpoint = http://127.0.0.1:%1\n"
                             "force_path_style = true\n")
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

// Can be called again after stop(). The outcome is in m_problem, which is empty once the server
// has said that it is ready.
void RcloneServer::start() {
    const QString log = m_dir.filePath("server.log");
    QStringList args;
    QString program = QStringLiteral("rclone");
    if (m_kind == Kind::WebDav)
        args << "serve"
             << "webdav";
    else if (m_kind == Kind::Sftp)
        args << "serve"
             << "sftp"
             << "--key" << m_dir.filePath("host_key") << "--authorized-keys"
             << m_dir.filePath("authorized_keys");
    if (m_kind == Kind::S3) {
        program = QStringLiteral("node");
        // Buckets are looked for in the path and not in the host name, which matches
        // force_path_style in the client's configuration.
        args << QStringLiteral(INKWICK_S3RVER) << "-d" << root() << "-a"
             << "127.0.0.1"
             << "-p" << QString::number(m_port) << "--no-vhost-buckets"
             << "--configure-bucket"
             << "site";
        // s3rver logs to its output; appended, so that a restart keeps what came before.
        m_server.setStandardOutputFile(log, QIODevice::Append);
        m_server.setStandardErrorFile(log, QIODevice::Append);
    } else {
        // The log level is what arrivals() needs: its WebDAV pattern matches INFO lines, its SFTP
        // pattern DEBUG lines, which only -vv writes.
        args << "--addr" << QStringLiteral("127.0.0.1:%1").arg(m_port)
             << (m_kind == Kind::WebDav ? "-v" : "-vv") << "--log-file" << log << "--config"
             << "/dev/null"
             << "--cache-dir" << m_dir.filePath("cache") << root();
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(QProcess::nullDevice());
    }
    const QByteArray ready = m_kind == Kind::WebDav ? "Server started on"
                             : m_kind == Kind::Sftp ? "server listening on"
                                                    : "S3rver listening on";
    // The log still holds the ready lines of earlier runs, so a new one is told by the count: a
    // first start waits for 0 to become 1, a restart for 1 to become 2.
    const qsizetype before = readAll(log).count(ready);
    m_server.start(program, args);
    const QDeadlineTimer deadline(20000);
    // Waiting for the process to finish doubles as the 50 ms pause between two looks at the log,
    // and ends the loop early if the server exits.
    while (readAll(log).count(ready) == before && !deadline.hasExpired() &&
           !m_server.waitForFinished(50)) {
    }
    m_problem.clear();
    // The log decides, whichever condition ended the loop. A server that runs but never got ready
    // is stopped, so that none is left behind a reported problem.
    if (readAll(log).count(ready) == before) {
        m_problem = QStringLiteral("the server did not start: ") +
                    QString::fromLocal8Bit(readAll(log)) + m_server.errorString();
        stop();
    }
}

// For S3 the first "site" is the remote and the second the bucket: "blog" becomes
// "site:site/blog", and "site:blog" for the others.
QString RcloneServer::target(const QString& folder) const {
    return m_kind == Kind::S3 ? "site:site/" + folder : "site:" + folder;
}

// Reads the disk and not the server, so it also works while the server is down.
QMap<QString, QByteArray> RcloneServer::files(const QString& folder) const {
    if (m_kind != Kind::S3)
        return tree(root() + "/" + folder);
    // s3rver keeps each object's bytes in "<key>._S3rver_object" beside its metadata.
    const QString suffix = QStringLiteral("._S3rver_object");
    QMap<QString, QByteArray> objects;
    const QMap<QString, QByteArray> all = tree(root() + "/site/" + folder);
    for (auto [name, bytes] : all.asKeyValueRange()) {
        // "index.php._S3rver_object" is entered as "index.php"; the metadata files end otherwise
        // and are passed over.
        if (name.endsWith(suffix))
            objects.insert(name.chopped(suffix.size()), bytes);
    }
    return objects;
}

// Goes through the running server, so the file shows up in arrivals() as well; a test that counts
// arrivals has to take its starting number after the last put.
void RcloneServer::put(const QString& path, const QByteArray& bytes) const {
    const QString file = m_dir.filePath("put.tmp");
    writeAll(file, bytes);
    QProcess p;
    p.start(QStringLiteral("rclone"), {"copyto", "--config", config(), "--", file, target(path)});
    p.waitForFinished(30000);
}

void RcloneServer::stop() {
    if (m_server.state() == QProcess::NotRunning)
        return;
    // Killed without warning, so open transfers break off as they would in a crash.
    m_server.kill();
    m_server.waitForFinished(5000);
}

QStringList RcloneServer::arrivals() const {
    // Each file as the server began to write it: a PUT over WebDAV, an open for writing over
    // SFTP.
    static const QRegularExpression putLine(QStringLiteral("^\\S+ \\S+ INFO  : /(.*): PUT from "),
                                            QRegularExpression::MultilineOption);
    // Unlike the other two patterns, this line reports an object that is already stored.
    static const QRegularExpression stored(
        QStringLiteral("Stored object \"(.*)\" in bucket \"site\" successfully"));
    static const QRegularExpression opened(
        QStringLiteral("^\\S+ \\S+ DEBUG : /(.*): OpenFile: flags=O_WRONLY"),
        QRegularExpression::MultilineOption);
    QStringList names;
    const QString text = QString::fromUtf8(readAll(m_dir.filePath("server.log")));
    const QRegularExpression& arrived = m_kind == Kind::WebDav ? putLine
                                        : m_kind == Kind::Sftp ? opened
                                                               : stored;
    // The whole log is read on each call, so files from before a restart are included. Names are
    // relative to the served folder or bucket, such as "www/blog/index.php".
    for (auto it = arrived.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace inkwick::test
