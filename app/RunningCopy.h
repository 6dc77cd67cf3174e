// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace inkwick {

// A second start of the program calls the running one, which brings its window forward: a
// local socket, open to this user alone, beside the lock that tells that one runs. The call
// is the one word "raise"; anything else that arrives is ignored.
class RunningCopy final : public QObject {
    Q_OBJECT
public:
    explicit RunningCopy(QString socketPath, QObject* parent = nullptr);
    ~RunningCopy() override;

    // The running copy, which holds the lock: takes over the socket a run that died may have
    // left, and answers calls. False, with the reason in error(), when it cannot listen.
    bool listen();
    const QString& error() const { return m_error; }

    // A second copy: calls the running one and waits up to waitMs for its answer; true
    // when it answered that its window comes forward.
    static bool callRunning(const QString& socketPath, int waitMs = 3000);

    // "$XDG_RUNTIME_DIR/inkwick.socket", else the settings folder's "Inkwick.socket".
    static QString defaultSocketPath();

Q_SIGNALS:
    void raiseRequested();

private:
    void answer();

    QString m_path;
    QLocalServer* m_server = nullptr;
    QString m_error;
};

} // namespace inkwick
