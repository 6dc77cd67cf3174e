// SPDX-License-Identifier: GPL-3.0-or-later
#include "SshServer.h"
#include "UploadRun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace inkwick::test {

namespace {

// Runs an sshd of the test's own on a loopback port, with keys and configuration made for it, and
// supplies what an ssh client needs to reach it. The constructor writes the files in the order
// they depend on each other, keys and port before the configuration and known_hosts that contain
// them, and then calls start(). A step that fails leaves its reason in m_problem and no server
// running. stop() and start() can be repeated on the same files and port. The client methods build
// options and files for a good login or for one that should be refused.
const QString Sshd = QStringLiteral("/usr/sbin/sshd");

int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    // Binding with the port left at zero lets the kernel choose a free one, which getsockname
    // reads back. If either call fails the result is 0.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// False when ssh-keygen cannot be started, takes more than 20 seconds or reports an error.
bool keygen(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("ssh-keygen"),
            {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
             QStringLiteral("-N"), QString(), QStringLiteral("-f"), file});
    return p.waitForFinished(20000) && p.exitCode() == 0;
}

// Gives no bytes for a file that cannot be opened, which lets start() look into the log before
// sshd has made it.
QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

SshServer::SshServer() {
    if (!QFile::exists(Sshd)) {
        m_problem = QStringLiteral("no sshd at %1 (scripts/install-deps installs it)").arg(Sshd);
        return;
    }
    // Making the folder works only for a user who may write in /run; for others it has to exist
    // beforehand.
    if (!QDir(QStringLiteral("/run/sshd")).exists() &&
        !QDir().mkpath(QStringLiteral("/run/sshd"))) {
        m_problem = QStringLiteral("sshd needs /run/sshd, which is missing and cannot be made "
                                   "here (scripts/install-deps makes it)");
        return;
    }
    const QString hostKey = m_dir.filePath(QStringLiteral("host_key"));
    // The host key proves the server to the client, the user key the client to the server.
    if (!keygen(hostKey) || !keygen(userKey())) {
        m_problem = QStringLiteral("ssh-keygen failed");
        return;
    }
    writeAll(m_dir.filePath(QStringLiteral("authorized_keys")), readAll(userKey() + ".pub"));
    m_port = freeLoopbackPort();
    const QString config = m_dir.filePath(QStringLiteral("sshd_config"));
    // StrictModes is off because sshd would otherwise reject an authorized_keys file below a
    // folder that others can write to, such as /tmp. With passwords and keyboard prompts off, a
    // key is the only way in, and root may use one too, which matters when the tests run as root.
    // The built-in SFTP server needs no separate program.
    writeAll(config, QStringLiteral("Port %1\n"
                                    "ListenAddress 127.0.0.1\n"
                                    "HostKey %2\n"
                                    "AuthorizedKeysFile %3\n"
                                    "PidFile none\n"
                                    "UsePAM no\n"
                                    "StrictModes no\n"
                                    "PasswordAuthentication no\n"
                                    "KbdInteractiveAuthentication no\n"
                                    "PermitRootLogin prohibit-password\n"
                                    "Subsystem sftp internal-sftp\n")
                         .arg(m_port)
                         .arg(hostKey, m_dir.filePath(QStringLiteral("authorized_keys")))
                         .toUtf8());
    writeAll(knownHosts(),
             "[127.0.0.1]:" + QByteArray::number(m_port) + ' ' + readAll(hostKey + ".pub"));
    writeAll(m_dir.filePath(QStringLiteral("ssh_config")), "");

    start();
}

void SshServer::start() {
    // The log goes to a file: a pipe that nobody reads would stop sshd once it is full.
    const QString config = m_dir.filePath(QStringLiteral("sshd_config"));
    const QString log = m_dir.filePath(QStringLiteral("sshd.log"));
    // An old log would already contain "Server listening" and make a restart look ready at once.
    QFile::remove(log);
    m_sshd.setStandardOutputFile(QProcess::nullDevice());
    m_sshd.setStandardErrorFile(QProcess::nullDevice());
    // sshd insists on being started by its full path, because it runs itself again for
    // connections. -D keeps it in the foreground, so that the process watched here is the server
    // itself and stop() gets the right process id.
    m_sshd.start(Sshd,
                 {QStringLiteral("-D"), QStringLiteral("-E"), log, QStringLiteral("-f"), config});
    const QDeadlineTimer deadline(20000);
    // Looks about every 50 ms, and gives up after 20 seconds or when sshd exits.
    while (!readAll(log).contains("Server listening") && !deadline.hasExpired() &&
           !m_sshd.waitForFinished(50)) {
    }
    m_problem.clear();
    if (!readAll(log).contains("Server listening")) {
        m_problem = QStringLiteral("sshd did not start: ") + QString::fromLocal8Bit(readAll(log));
        // An sshd that runs but did not report in time must not stay behind.
        stop();
    }
}

SshServer::~SshServer() {
    stop();
}

void SshServer::stop() {
    if (m_sshd.state() == QProcess::NotRunning)
        return;
    const pid_t pid = pid_t(m_sshd.processId());
    // Collected while sshd still runs: once it has exited, its sessions get another parent and can
    // no longer be found from its process id.
    const QList<pid_t> sessions = descendants(pid);
    m_sshd.terminate();
    // Ending the listening sshd does not end the sessions it started, so each gets a signal of its
    // own.
    for (const pid_t session : sessions)
        ::kill(session, SIGTERM);
    if (!m_sshd.waitForFinished(5000)) {
        m_sshd.kill();
        m_sshd.waitForFinished(5000);
    }
    // A session that would not go is killed; none may outlive the test.
    QThread::msleep(100);
    for (const pid_t session : sessions)
        ::kill(session, SIGKILL);
}

// The account the tests run as, since an sshd without root rights can log in no other user.
QString SshServer::user() const {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("root");
}

QStringList SshServer::clientOptions() const {
    return clientOptions(knownHosts(), userKey());
}

// Shuts out the person's own ssh set-up: -F replaces the usual configuration files, no global
// known hosts are read, and without an agent only the given key is offered. Passing another
// known-hosts file or key is how a test provokes a refusal.
QStringList SshServer::clientOptions(const QString& knownHosts, const QString& key) const {
    return {QStringLiteral("-F"), m_dir.filePath(QStringLiteral("ssh_config")),
            QStringLiteral("-o"), QStringLiteral("UserKnownHostsFile=") + knownHosts,
            QStringLiteral("-o"), QStringLiteral("GlobalKnownHostsFile=/dev/null"),
            QStringLiteral("-o"), QStringLiteral("IdentitiesOnly=yes"),
            QStringLiteral("-o"), QStringLiteral("IdentityAgent=none"),
            QStringLiteral("-i"), key};
}

// Returns an empty string on failure. The name should be a new one, since ssh-keygen asks before
// it overwrites a key.
QString SshServer::makeKey(const QString& name) const {
    const QString file = m_dir.filePath(name);
    return keygen(file) ? file : QString();
}

// Lists the right address and port with a different key, so the client sees a host whose key does
// not match and not merely an unknown one.
QString SshServer::knownHostsWithWrongKey() const {
    const QString other = makeKey(QStringLiteral("other_host_key"));
    const QString file = m_dir.filePath(QStringLiteral("known_hosts_wrong"));
    writeAll(file, "[127.0.0.1]:" + QByteArray::number(m_port) + ' ' + readAll(other + ".pub"));
    return file;
}

QString SshServer::clientConfig(const QString& name, const QString& text) const {
    const QString file = m_dir.filePath(name);
    writeAll(file, text.toUtf8());
    return file;
}

} // namespace inkwick::test
