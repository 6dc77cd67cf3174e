// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "upload/GitUploader.h"
#include "upload/RcloneUploader.h"
#include "upload/RsyncOutput.h"
#include "upload/UploadDestination.h"
#include "upload/UploadJob.h"
#include "upload/UploadPlan.h"
#include "upload/UploadTools.h"

#include <QHash>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVector>
#include <memory>

class QTemporaryDir;

namespace inkwick {

// One upload at a time, run by the system's rsync (over ssh, or to a local folder) as child
// processes while the caller's event loop goes on; a git working copy or an rclone remote is
// handed to GitUploader or RcloneUploader, which keep the same contract for the list. The file
// names go to rsync on its standard input, NUL-separated, and the remote side gets its arguments
// protected, so no name can become an option or a shell word. The files are sent from a folder of
// hard links to them (copies where the file system has none) that rsync empties as the receiver
// confirms each file; what was confirmed is exactly what linesDone reports, also when the
// run is cancelled or the connection is lost. Only plain files of the blog folder reached
// without any symbolic link go into that folder, and rsync follows no link: a link on the
// list, or a file behind one, is not sent, and its line stays with the reason. The receiver
// puts the files in place together at the end, so a run that breaks off leaves the site as
// it was. Then the files of "DELETE: " lines are removed on the receiver, each reported once
// it is gone. Until they are in place, files are written and wait in hidden work folders
// (UploadPlan::workFolder()) on the receiver, never beside the site's pages; a run that breaks
// off leaves them for the next, and the last step of a run removes them, by rsync alone.
class Uploader : public QObject {
    Q_OBJECT
public:
    explicit Uploader(UploadTools tools = {}, QObject* parent = nullptr);
    ~Uploader() override;

    // Starts a run; false (and nothing happens) while one is under way.
    bool start(const UploadJob& job);
    // A quick test of a destination: the folder is there (and, for SSH, the login works).
    // Ends with finished: Done, or Failed and the reason.
    bool check(const UploadDestination& destination);
    // Stops the run; finished says Cancelled. What was confirmed stays reported.
    void cancel();
    // Cancels and returns once the run has ended (closing the program cannot wait long).
    void cancelAndWait();

    bool isRunning() const {
        return m_phase != Phase::Idle || m_git.isRunning() || m_rclone.isRunning();
    }
    const UploadTools& tools() const { return m_tools; }
    const UploadProgress& progress() const { return m_progress; }

Q_SIGNALS:
    void progressChanged(const inkwick::UploadProgress& progress);
    // Lines of the list whose files the receiver has confirmed (sent, or removed).
    void linesDone(const QStringList& lines);
    void finished(const inkwick::UploadOutcome& outcome);

private:
    enum class Phase { Idle, Starting, Config, Prepare, Send, Delete, Cleanup, List, Diagnose };

    void begin();
    void next();
    void runConfig();
    void indexSends();
    void stageSends();
    void runPrepare();
    void runSend();
    void runDelete();
    void runCleanup();
    bool makeStage();
    void endStaging(const QString& folder);
    void runList();
    void runCheck(Phase phase);
    QStringList rsyncCommon() const;
    bool addRemoteShell(QStringList& args);
    void runProcess(Phase phase, const QString& program, const QStringList& args,
                    const QByteArray& input);
    void readOutput();
    void handle(const QList<RsyncOutput::Event>& events);
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void markSent(qsizetype index);
    void confirmSend(qsizetype index);
    void confirmDelete(qsizetype index);
    bool stagedGone(qsizetype index) const;
    void updateBytes();
    void end();
    void endWith(const QString& failure);

    UploadTools m_tools;
    GitUploader m_git;       // the runs to a git working copy
    RcloneUploader m_rclone; // the runs to an rclone remote
    UploadJob m_job;
    UploadPlan m_plan;
    UploadProgress m_progress;
    Phase m_phase = Phase::Idle;
    bool m_checking = false;
    bool m_cancelled = false;
    bool m_strict = false;
    QString m_failure;
    QString m_unexplained; // a failure rsync gave no reason for, while the check looks
    QString m_leftBehind;  // the work folders could not be removed
    std::unique_ptr<QTemporaryDir> m_stage;
    QProcess* m_process = nullptr;
    RsyncOutput m_output;
    QByteArray m_errors;
    QHash<QString, qsizetype> m_sendIndex;
    QHash<QString, qsizetype> m_deleteIndex;
    QVector<bool> m_sent;     // all its bytes are on their way
    QVector<bool> m_sendDone; // the receiver has it
    QVector<qint64> m_sentBytes;
    QVector<bool> m_deleteDone;
    QStringList m_kept; // asked to be deleted, but kept by the receiver
    qsizetype m_current = -1;
    QStringList m_changed;     // confirmed, but written again during the run
    QStringList m_workFolders; // on the receiver, removed at the end
};

} // namespace inkwick
