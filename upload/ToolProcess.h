// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace inkwick {

// How one run of a tool ended, with what it wrote.
struct ToolResult {
    bool started = false;
    bool crashed = false;
    int exitCode = -1;
    QByteArray output;
    QString errors; // the error output (the first 64 KiB), or why it could not start
    bool ok() const { return started && !crashed && exitCode == 0; }
};

// One run of an upload tool (git, rclone) as a child process while the event loop goes on:
// started by its path with its arguments as words, never through a shell, in a session of
// its own, so that nothing under it (ssh under git) can open a terminal to prompt on.
// Standard input is fed as the caller gives it.
class ToolProcess : public QObject {
    Q_OBJECT
public:
    explicit ToolProcess(QObject* parent = nullptr);
    ~ToolProcess() override;

    // Starts the program; `ended` follows in any case, also when it cannot start.
    void start(const QString& program, const QStringList& args, const QByteArray& input = {},
               bool closeInput = true);
    void write(const QByteArray& bytes);
    void closeInput();
    qint64 pendingInput() const;
    bool isRunning() const;
    // Ends the run: SIGTERM, then SIGKILL if it lingers.
    void stop();
    // Waits for the end of a stopped run (closing the program cannot wait long).
    void waitForEnd();

Q_SIGNALS:
    void inputTaken();                       // some of the input was written to the tool
    void outputRead(const QByteArray& more); // as it comes; all of it is in the result too
    void errorsRead(const QByteArray& more); // as it comes, all of it
    void ended(const inkwick::ToolResult& result);

private:
    void finish(int exitCode, QProcess::ExitStatus status);

    QProcess* m_process = nullptr;
    QByteArray m_output;
    QByteArray m_errors;
};

} // namespace inkwick
