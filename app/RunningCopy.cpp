// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RunningCopy.h"

#include "core/AppPaths.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace inkwick {

namespace {

// Connects a later start of the program with the one already running, over a local socket.
// listen() opens the socket, answer() serves each waiting connection and replies to the right
// word, and the static callRunning() is the caller's side, which blocks and needs no event loop.
// Both sides rely on these two words, newline included, so they must change together.
const QByteArray call = QByteArrayLiteral("raise\n");
const QByteArray answered = QByteArrayLiteral("ok\n");

} // namespace

RunningCopy::RunningCopy(QString socketPath, QObject* parent)
    : QObject(parent), m_path(std::move(socketPath)) {}

RunningCopy::~RunningCopy() {
    if (m_server)
        m_server->close(); // removes the socket file
}

bool RunningCopy::listen() {
    m_server = new QLocalServer(this);
    // Takes effect only when set before listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Only the holder of the lock listens: a socket file there now is a dead run's.
    QLocalServer::removeServer(m_path);
    if (!m_server->listen(m_path)) {
        m_error = QStringLiteral("'%1': %2").arg(m_path, m_server->errorString());
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &RunningCopy::answer);
    return true;
}

void RunningCopy::answer() {
    while (QLocalSocket* caller = m_server->nextPendingConnection()) {
        connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
        // Bytes may come in pieces: "rai" waits for the rest, while a short but finished line such
        // as "hi" is read at once, does not match and is hung up on unanswered.
        connect(caller, &QLocalSocket::readyRead, this, [this, caller] {
            // A caller says one short word; one that says more is no copy of this program.
            if (caller->bytesAvailable() < call.size() && !caller->canReadLine())
                return;
            const QByteArray said = caller->read(call.size());
            if (said == call) {
                caller->write(answered);
                // The answer is pushed out before the signal, so a slow slot does not keep the
                // caller waiting.
                caller->flush();
                Q_EMIT raiseRequested();
            }
            caller->disconnectFromServer();
        });
    }
}

bool RunningCopy::callRunning(const QString& socketPath, int waitMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(waitMs))
        return false;
    socket.write(call);
    if (!socket.waitForBytesWritten(waitMs))
        return false;
    QByteArray reply;
    // Each wait has waitMs to itself. A reply split after "o" goes round again; a timeout or a
    // hang-up leaves too few bytes, which gives false.
    while (reply.size() < answered.size() && socket.waitForReadyRead(waitMs))
        reply += socket.readAll();
    return reply.startsWith(answered);
}

QString RunningCopy::defaultSocketPath() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Qt makes up a fallback folder when the variable is unset, so a path that is not empty does
    // not prove there is a runtime folder.
    if (!runtime.isEmpty() && qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        return runtime + QStringLiteral("/inkwick.socket");
    return AppPaths::configFolder() + QStringLiteral("/Inkwick.socket");
}

} // namespace inkwick
