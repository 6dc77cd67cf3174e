// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AddressOpener.h"

#include <QProcess>

namespace inkwick {

// Starts one child process per address, so several can run side by side without sharing state
// beyond the program name. A process reports through settled() once: from errorOccurred if it
// never started, otherwise from finished. Whichever handler reports also frees the process.
AddressOpener::AddressOpener(QString program, QObject* parent)
    : QObject(parent), m_program(std::move(program)) {}

AddressOpener::~AddressOpener() {
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        // Must precede the wait below, which can emit finished() and would run the handler on an
        // object being destroyed.
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

void AddressOpener::open(const QString& address) {
    auto* process = new QProcess(this);
    process->setProgram(m_program);
    process->setArguments({address});
    // The handler's words are for a terminal nobody watches; its status says enough.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(
        process, &QProcess::errorOccurred, this,
        [this, process, address](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return; // a crash ends in finished() as well
            Q_EMIT settled(
                address,
                QStringLiteral("%1 cannot be started: %2").arg(m_program, process->errorString()));
            process->deleteLater();
        });
    connect(process, &QProcess::finished, this,
            [this, process, address](int status, QProcess::ExitStatus how) {
                QString reason;
                // Checked before the status, since an exit code means nothing after a crash. With
                // a normal exit and status 0, reason stays empty.
                if (how == QProcess::CrashExit)
                    reason = QStringLiteral("%1 stopped unexpectedly").arg(m_program);
                else if (status != 0)
                    reason = QStringLiteral("%1 found no program to open it with (status %2)")
                                 .arg(m_program)
                                 .arg(status);
                Q_EMIT settled(address, reason);
                // Deferred because the process is still emitting this signal.
                process->deleteLater();
            });
    // Comes after both connects, as a failed start may be reported from within start() itself.
    process->start();
}

} // namespace inkwick
