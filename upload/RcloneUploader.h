// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "upload/ToolProcess.h"
#include "upload/UploadJob.h"
#include "upload/UploadPlan.h"
#include "upload/UploadTools.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <memory>

class QTemporaryDir;

namespace inkwick {

// An upload to a remote of the person's own rclone configuration (object storage, WebDAV,
// SFTP, FTP) by the system's rclone. The files are sent from the run's folder (UploadStage:
// plain files of the blog folder, reached without links) with the names on rclone's
// standard input, in an order that never shows a reader a page before what it shows, as an
// object store has no rename to put files in place together: pictures, style sheets and
// other files first, then the month pages and other pages, then the index page, the feed
// last. Each group is checked by rclone check (by hash where the remote keeps one, else by
// reading the files back) before its lines leave the list. Then the files of "DELETE: "
// lines are removed and a listing confirms they are gone. A run that breaks off keeps every
// line that was not confirmed.
class RcloneUploader : public QObject {
    Q_OBJECT
public:
    explicit RcloneUploader(UploadTools tools, QObject* parent = nullptr);
    ~RcloneUploader() override;

    void start(const UploadJob& job);
    // The remote answers: a listing of its folder.
    void check(const UploadDestination& destination);
    void cancel();
    void cancelAndWait();
    bool isRunning() const { return m_phase != Phase::Idle; }

    // The place of a file in the order of sends: 0 pictures, style sheets and other files,
    // 1 pages, 2 the index page, 3 the feed.
    static int sendGroup(const QString& name, const QString& indexPage);

Q_SIGNALS:
    void progressChanged(const inkwick::UploadProgress& progress);
    void linesDone(const QStringList& lines);
    void finished(const inkwick::UploadOutcome& outcome);

private:
    enum class Phase { Idle, Starting, Features, List, Copy, Check, Delete, Listed };

    void begin(const UploadJob& job, bool checking);
    void run(Phase phase, const QStringList& args, const QByteArray& input = {});
    QStringList common() const;
    void ended(const ToolResult& result);
    void next(const ToolResult& result);
    void readLog(const QByteArray& more);
    bool stageSends();
    void runGroup();
    void runDelete();
    void confirmSend(qsizetype index);
    QByteArray namesOf(const QVector<qsizetype>& indexes) const;
    QString failure(const ToolResult& result) const;
    void endWith(const QString& failure);
    void end();

    UploadTools m_tools;
    QString m_rclone;
    UploadJob m_job;
    UploadPlan m_plan;
    UploadProgress m_progress;
    Phase m_phase = Phase::Idle;
    bool m_checking = false;
    bool m_cancelled = false;
    QString m_failure;
    ToolProcess m_process;
    std::unique_ptr<QTemporaryDir> m_stage;
    bool m_download = false; // no hash in common: the check reads the files back
    QVector<QVector<qsizetype>> m_groups;
    qsizetype m_group = 0;
    QString m_copyFailure; // the group's copy failed: said once its check has confirmed what came
    QHash<QString, qsizetype> m_sendIndex;
    QVector<bool> m_sendDone;
    QByteArray m_log;        // a line of rclone's log not yet complete
    QStringList m_logErrors; // what rclone's log said went wrong
    QStringList m_kept;      // "'line': reason" for lines found unfit on the way
};

} // namespace inkwick
