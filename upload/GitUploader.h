// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "upload/ToolProcess.h"
#include "upload/UploadJob.h"
#include "upload/UploadPlan.h"
#include "upload/UploadTools.h"

#include <QObject>
#include <QStringList>
#include <QVector>

namespace inkwick {

// An upload into a git working copy, pushed to its upstream branch, by the system's git with
// the person's own configuration, keys and credential helpers. The listed files and the
// removals become one commit made by git fast-import from the blog folder's files themselves
// (read without following any link), on a work ref: the working copy's branch, index and
// files move only when the commit is complete, by a fast-forward. Then the branch is pushed;
// a line leaves the list only once the push is through, as the server then holds the
// commit's objects, named by their hashes. A push that fails leaves the commit in the
// working copy and every line on the list: the next run finds nothing new to commit and
// pushes it. A working copy with changes of the person's own, no branch or no upstream is
// refused before anything is written.
class GitUploader : public QObject {
    Q_OBJECT
public:
    explicit GitUploader(UploadTools tools, QObject* parent = nullptr);

    void start(const UploadJob& job);
    // The working copy and its upstream answer: a dry run of the push.
    void check(const UploadDestination& destination);
    void cancel();
    void cancelAndWait();
    bool isRunning() const { return m_phase != Phase::Idle; }

    // The work ref the commit is built on before the branch moves to it.
    static QString workRef() { return QStringLiteral("refs/inkwick/upload"); }
    // A path as fast-import takes it: in double quotes, with C escapes.
    static QByteArray quotedPath(const QString& path);

Q_SIGNALS:
    void progressChanged(const inkwick::UploadProgress& progress);
    void linesDone(const QStringList& lines);
    void finished(const inkwick::UploadOutcome& outcome);

private:
    enum class Phase {
        Idle,
        Locate,
        Status,
        Upstream,
        UpstreamRef,
        Ident,
        Mark,
        Import,
        Compare,
        Merge,
        DropRef,
        Push,
        DryRun
    };

    void begin(const UploadJob& job, bool checking);
    void run(Phase phase, const QStringList& args, const QByteArray& input = {},
             bool closeInput = true);
    void ended(const ToolResult& result);
    void next(const ToolResult& result);
    bool readStatus(const QByteArray& status);
    void startImport();
    void feedImport();
    void noUpstream();
    void push();
    void confirmAll();
    QString commitMessage() const;
    void endWith(const QString& failure);
    void end();

    UploadTools m_tools;
    QString m_git; // its full path
    UploadJob m_job;
    UploadPlan m_plan;
    UploadProgress m_progress;
    Phase m_phase = Phase::Idle;
    bool m_checking = false;
    bool m_cancelled = false;
    QString m_failure;
    ToolProcess m_process;

    QString m_top;    // the working copy's top folder
    QString m_prefix; // the destination folder inside it, "" or ending in "/"
    QString m_branch;
    QString m_head; // the commit the branch points at; empty before the first
    QString m_remote;
    QString m_remoteRef;
    bool m_ahead = false; // commits the upstream lacks
    QString m_ident;
    bool m_entryThere = false; // the entry's bookmark is in the branch already
    qsizetype m_fed = 0;       // files written into the import
    QStringList m_kept;        // "'name': reason" for files found unfit while importing
    QVector<UploadPlan::Item> m_imported;
};

} // namespace inkwick
