// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/ToolProcess.h"

#include "upload/UploadTools.h"

#include <QTimer>

#include <unistd.h>

namespace inkwick {

namespace {

// Runs one child process at a time and gathers what it writes until it ends. start() creates
// m_process, whose signals fill the buffers and pass each piece on; finish(), or the handler for a
// failed start, clears m_process and then emits ended(). A non-null m_process is what marks a run,
// so start() must not be called again before ended(). This cap bounds the error bytes kept for the
// result.
constexpr qsizetype MaxErrorOutput = 64 * 1024;

} // namespace

ToolProcess::ToolProcess(QObject* parent) : QObject(parent) {}

ToolProcess::~ToolProcess() {
    blockSignals(true);
    if (m_process) {
        // Otherwise waitForFinished() would emit finished and run finish() in the middle of the
        // destruction.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

void ToolProcess::start(const QString& program, const QStringList& args, const QByteArray& input,
                        bool closeInput) {
    m_output.clear();
    m_errors.clear();
    m_process = new QProcess(this);
    m_process->setProcessEnvironment(UploadTools::environment());
    // A session of its own has no controlling terminal: ssh, git and rclone cannot ask for a
    // password or a passphrase there, and fail with their reason instead.
    m_process->setChildProcessModifier([] { ::setsid(); });
    connect(m_process, &QProcess::readyReadStandardOutput, this, [this] {
        const QByteArray more = m_process->readAllStandardOutput();
        m_output += more;
        Q_EMIT outputRead(more);
    });
    connect(m_process, &QProcess::readyReadStandardError, this, [this] {
        const QByteArray more = m_process->readAllStandardError();
        // With 60 KiB held and 10 KiB arriving, 4 KiB are kept, while errorsRead still carries all
        // 10.
        if (m_errors.size() < MaxErrorOutput)
            m_errors += more.left(MaxErrorOutput - m_errors.size());
        Q_EMIT errorsRead(more);
    });
    connect(m_process, &QProcess::bytesWritten, this, &ToolProcess::inputTaken);
    connect(m_process, &QProcess::finished, this, &ToolProcess::finish);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        // After other errors, such as a crash, finished ends the run; a failed start has no
        // finished to follow.
        if (e != QProcess::FailedToStart)
            return;
        ToolResult result;
        result.errors = m_process->errorString();
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
        Q_EMIT ended(result);
    });
    m_process->start(program, args);
    // A start that fails at once has already run the handler above and cleared m_process.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        if (!input.isEmpty())
            m_process->write(input);
        if (closeInput)
            m_process->closeWriteChannel();
    }
}

void ToolProcess::write(const QByteArray& bytes) {
    if (m_process)
        m_process->write(bytes);
}

void ToolProcess::closeInput() {
    if (m_process)
        m_process->closeWriteChannel();
}

qint64 ToolProcess::pendingInput() const {
    return m_process ? m_process->bytesToWrite() : 0;
}

bool ToolProcess::isRunning() const {
    return m_process != nullptr;
}

void ToolProcess::stop() {
    if (!m_process)
        return;
    m_process->terminate();
    // With the process as context, the timer dies with it; the copied pointer keeps the kill off a
    // later run.
    QTimer::singleShot(3000, m_process, [process = m_process] { process->kill(); });
}

void ToolProcess::waitForEnd() {
    // waitForFinished() emits finished, so finish() clears m_process and ends the loop.
    while (m_process) {
        if (!m_process->waitForFinished(5000))
            m_process->kill();
    }
}

void ToolProcess::finish(int exitCode, QProcess::ExitStatus status) {
    QProcess* process = m_process;
    // Takes what is still unread before the disconnect, so that the result is complete.
    const QByteArray more = process->readAllStandardOutput();
    m_output += more;
    if (!more.isEmpty())
        Q_EMIT outputRead(more);
    const QByteArray errors = process->readAllStandardError();
    if (m_errors.size() < MaxErrorOutput)
        m_errors += errors.left(MaxErrorOutput - m_errors.size());
    if (!errors.isEmpty())
        Q_EMIT errorsRead(errors);
    process->disconnect(this);
    process->deleteLater();
    // Cleared before ended(), so that a slot sees isRunning() false and may start the next run.
    m_process = nullptr;
    ToolResult result;
    result.started = true;
    result.crashed = status != QProcess::NormalExit;
    result.exitCode = exitCode;
    result.output = std::move(m_output);
    result.errors = QString::fromLocal8Bit(m_errors);
    m_output.clear();
    m_errors.clear();
    Q_EMIT ended(result);
}

} // namespace inkwick
