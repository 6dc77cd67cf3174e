// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/RcloneUploader.h"

#include "upload/RcloneFailure.h"
#include "upload/UploadStage.h"

#include "core/UniqueFd.h"
#include "core/UploadList.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <fcntl.h>

namespace inkwick {

namespace {

// Runs an upload as a chain of rclone processes, one at a time, with m_phase telling which one is
// at work. run() sets the phase and starts the process, readLog() turns its log into progress and
// errors, and ended() hands the result to next(), which starts the following step or ends the run.
// Each group of files goes through a copy and a check; the deletes follow the last group. The
// indexes in m_groups, m_sendIndex and m_sendDone point into m_plan.sends, so they are built
// together once that list is final. end() closes the run and emits finished().
QString extensionOf(const QString& name) {
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot must come after the last slash: "img.d/readme" has no extension. With neither dot
    // nor slash both positions are -1 and the result is empty too.
    return dot > slash ? name.mid(dot + 1).toLower() : QString();
}

} // namespace

RcloneUploader::RcloneUploader(UploadTools tools, QObject* parent)
    : QObject(parent), m_tools(std::move(tools)) {
    connect(&m_process, &ToolProcess::ended, this, &RcloneUploader::ended);
    connect(&m_process, &ToolProcess::errorsRead, this, &RcloneUploader::readLog);
}

// Defined here because the header only forward-declares QTemporaryDir, and m_stage needs the
// complete type to destroy it.
RcloneUploader::~RcloneUploader() = default;

int RcloneUploader::sendGroup(const QString& name, const QString& indexPage) {
    // Tested before the extensions, as "xml" would otherwise make the feed an ordinary page of
    // group 1.
    if (name == QLatin1String("rss.xml"))
        return 3;
    const bool top = !name.contains(QLatin1Char('/'));
    // With an index page given, only that exact name is group 2: for "blog.php", a file
    // "index.html" falls through to group 1. With none given, a top-level name starting with
    // "index." counts.
    if (indexPage.isEmpty() ? top && name.startsWith(QLatin1String("index.")) : name == indexPage)
        return 2;
    const QString ext = extensionOf(name);
    static const QStringList pages{QStringLiteral("php"),   QStringLiteral("htm"),
                                   QStringLiteral("html"),  QStringLiteral("shtml"),
                                   QStringLiteral("xhtml"), QStringLiteral("xml")};
    // The index page's own extension marks pages as well: with "home.asp" as index page, "may.asp"
    // is group 1 although "asp" is not in the list.
    if (pages.contains(ext) || (!ext.isEmpty() && ext == extensionOf(indexPage)))
        return 1;
    return 0;
}

void RcloneUploader::start(const UploadJob& job) {
    begin(job, false);
}

void RcloneUploader::check(const UploadDestination& destination) {
    UploadJob job;
    job.destination = destination;
    begin(job, true);
}

// Clears what an earlier run left behind, so one object can serve several runs in turn. A check
// gets an empty plan and needs only the listing step.
void RcloneUploader::begin(const UploadJob& job, bool checking) {
    m_job = job;
    m_checking = checking;
    m_plan = checking ? UploadPlan() : UploadPlan::make(job.lines, job.blogFolder);
    m_progress = {};
    m_progress.filesTotal = int(m_plan.sends.size() + m_plan.deletes.size());
    m_progress.bytesTotal = m_plan.bytes;
    m_cancelled = false;
    m_failure.clear();
    m_copyFailure.clear();
    m_kept.clear();
    m_groups.clear();
    m_group = 0;
    m_sendIndex.clear();
    m_sendDone.clear();
    m_log.clear();
    m_logErrors.clear();
    m_stage.reset();
    m_rclone = UploadTools::locate(m_tools.rclone);
    m_phase = Phase::Starting;
    // The caller hears of the run only from its event loop, also when it cannot begin.
    QTimer::singleShot(0, this, [this] {
        // A cancel() before this fires has already ended the run and set the phase to Idle, so
        // nothing may be started here.
        if (m_phase != Phase::Starting)
            return;
        if (m_rclone.isEmpty())
            return endWith(
                UploadTools::missingTool(QStringLiteral("rclone"), QStringLiteral("rclone")));
        if (m_checking)
            return run(Phase::List,
                       common() + QStringList{QStringLiteral("lsf"), QStringLiteral("--max-depth"),
                                              QStringLiteral("1"), QStringLiteral("--"),
                                              m_job.destination.folder()});
        if (m_plan.sends.isEmpty() && m_plan.deletes.isEmpty())
            return end();
        run(Phase::Features,
            common() + QStringList{QStringLiteral("backend"), QStringLiteral("features"),
                                   QStringLiteral("--"), m_job.destination.folder()});
    });
}

// A running process is only told to stop; ended() then sees m_cancelled and ends the run. With no
// process, as before the first step has begun, no such signal will come and the run is ended here.
void RcloneUploader::cancel() {
    if (!isRunning())
        return;
    m_cancelled = true;
    if (m_process.isRunning())
        m_process.stop();
    else
        end();
}

void RcloneUploader::cancelAndWait() {
    cancel();
    m_process.waitForEnd();
    // Covers a run that is still open after the wait, so that the caller finds it Idle on return.
    // If ended() has already closed it, this does nothing.
    if (isRunning())
        end();
}

// "-v" is needed for more than diagnosis: readLog() takes its progress from the "Copied" and
// "Deleted" messages, which rclone logs at info level.
QStringList RcloneUploader::common() const {
    // The log as JSON lines names each file exactly; a prompt for the configuration's
    // password has no terminal to go to. rclone tries a failed transfer again itself, but not
    // ten times over a connection that is gone: the lines wait for the next run.
    return {QStringLiteral("-v"), QStringLiteral("--use-json-log"),
            QStringLiteral("--ask-password=false"), QStringLiteral("--low-level-retries"),
            QStringLiteral("3")};
}

void RcloneUploader::run(Phase phase, const QStringList& args, const QByteArray& input) {
    // Set before the start, as readLog() and next() both choose what to do by the phase. The log
    // buffers are emptied here too, so an error text needed after the next step must be saved
    // before calling run().
    m_phase = phase;
    m_log.clear();
    m_logErrors.clear();
    // The test's or the person's options go before the words after "--".
    const qsizetype dashes = args.indexOf(QStringLiteral("--"));
    // "copy -- A B" with the option "-x" becomes "copy -x -- A B". After the dashes rclone would
    // take the option for a path.
    const QStringList words = dashes < 0
                                  ? args + m_tools.rcloneOptions
                                  : args.mid(0, dashes) + m_tools.rcloneOptions + args.mid(dashes);
    m_process.start(m_rclone, words, input);
}

void RcloneUploader::readLog(const QByteArray& more) {
    m_log += more;
    qsizetype end;
    // Output arrives in pieces of any length, so only complete lines are taken and the rest stays
    // in m_log for the next call.
    while ((end = m_log.indexOf('\n')) >= 0) {
        const QByteArray line = m_log.left(end).trimmed();
        m_log.remove(0, end + 1);
        if (line.isEmpty())
            continue;
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (entry.isEmpty()) {
            m_logErrors << QString::fromUtf8(line); // rclone's own words before its log starts
            continue;
        }
        const QString level = entry.value(QLatin1String("level")).toString();
        const QString message = entry.value(QLatin1String("msg")).toString();
        const QString object = entry.value(QLatin1String("object")).toString();
        if (level == QLatin1String("error") || level == QLatin1String("critical")) {
            m_logErrors << (object.isEmpty() ? message : object + QStringLiteral(": ") + message);
            continue;
        }
        // A copy message moves only the byte count and the current file. filesDone and the list
        // lines wait for confirmSend(), after the check. The message is compared by its start
        // because rclone adds how it copied, as in "Copied (new)".
        if (m_phase == Phase::Copy && message.startsWith(QLatin1String("Copied"))) {
            const auto it = m_sendIndex.constFind(object);
            if (it == m_sendIndex.constEnd())
                continue;
            m_progress.currentFile = object;
            m_progress.bytesDone += m_plan.sends[*it].size;
            Q_EMIT progressChanged(m_progress);
        } else if (m_phase == Phase::Delete && message == QLatin1String("Deleted")) {
            m_progress.currentFile = object;
            Q_EMIT progressChanged(m_progress);
        }
    }
}

void RcloneUploader::ended(const ToolResult& result) {
    if (m_cancelled)
        return end();
    if (!result.started)
        return endWith(QStringLiteral("The upload could not start: '%1' could not be run (%2).")
                           .arg(m_rclone, result.errors));
    // Completes a last line that came without a line break, so that its error is not lost to
    // failure(). With an empty buffer it adds only a blank line, which is skipped.
    readLog("\n");
    next(result);
}

// Prefers the errors picked out of the JSON log; the process's raw error text serves only when
// there are none.
QString RcloneUploader::failure(const ToolResult& result) const {
    const QString errors =
        m_logErrors.isEmpty() ? result.errors : m_logErrors.join(QLatin1Char('\n'));
    return RcloneFailure::message(m_job.destination.folder(), errors);
}

void RcloneUploader::next(const ToolResult& r) {
    switch (m_phase) {
    case Phase::List:
        return r.ok() ? end() : endWith(failure(r));
    case Phase::Features: {
        if (!r.ok())
            return endWith(failure(r));
        const QJsonArray hashes =
            QJsonDocument::fromJson(r.output).object().value(QLatin1String("Hashes")).toArray();
        // Without a hash on the remote, the check is told to download the files and compare
        // contents. Output that cannot be parsed gives an empty array as well, and so the same
        // slower check.
        m_download = hashes.isEmpty();
        // On false, stageSends() has already ended the run with its reason.
        if (!stageSends())
            return;
        return runGroup();
    }
    case Phase::Copy: {
        if (!r.ok())
            m_copyFailure = failure(r);
        // What arrived is confirmed either way.
        QStringList args = common();
        // "--one-way" ignores files that exist only on the remote, and "--combined -" writes one
        // line for each file to standard output, marked by how it compared.
        args << QStringLiteral("check") << QStringLiteral("--one-way")
             << QStringLiteral("--combined") << QStringLiteral("-")
             << QStringLiteral("--files-from-raw") << QStringLiteral("-");
        if (m_download)
            args << QStringLiteral("--download");
        args << QStringLiteral("--") << m_stage->path() << m_job.destination.folder();
        return run(Phase::Check, args, namesOf(m_groups[m_group]));
    }
    case Phase::Check: {
        for (const QByteArray& line : r.output.split('\n')) {
            // "= css/a.css" marks a file that is the same on both sides, and the name starts at
            // the third character. Other marks leave the file unconfirmed.
            if (!line.startsWith("= "))
                continue;
            const auto it = m_sendIndex.constFind(QString::fromUtf8(line.mid(2)));
            if (it != m_sendIndex.constEnd())
                confirmSend(*it);
        }
        // Comes after the confirmations and before the count of missing files, so the person reads
        // why the copy failed rather than its consequence.
        if (!m_copyFailure.isEmpty())
            return endWith(m_copyFailure);
        qsizetype missing = 0;
        for (const qsizetype index : m_groups[m_group])
            missing += m_sendDone[index] ? 0 : 1;
        if (missing > 0) {
            // A recognised cause, such as a lost connection, says more than the count of
            // unconfirmed files, so it is reported in its place.
            const RcloneFailure::Reason reason =
                RcloneFailure::classify(m_logErrors.join(QLatin1Char('\n')) + r.errors);
            if (reason != RcloneFailure::Reason::Other && !r.ok())
                return endWith(failure(r));
            return endWith(QStringLiteral("The upload to '%1' failed: %2 of the files sent "
                                          "could not be confirmed there, byte for byte. They "
                                          "stay on the list.")
                               .arg(m_job.destination.folder())
                               .arg(missing));
        }
        ++m_group;
        return runGroup();
    }
    case Phase::Delete: {
        // A folder that is not there holds none of the files.
        const bool noFolder =
            !r.ok() && RcloneFailure::classify(m_logErrors.join('\n') + r.errors) ==
                           RcloneFailure::Reason::NoBucket;
        if (!r.ok() && !noFolder)
            return endWith(failure(r));
        QByteArray names;
        for (const UploadPlan::Item& item : m_plan.deletes)
            names += item.name.toUtf8() + '\n';
        if (noFolder) {
            for (const UploadPlan::Item& item : m_plan.deletes)
                Q_EMIT linesDone(item.lines);
            return end();
        }
        // The delete's success is not taken as proof: the same names are listed again, and only
        // those absent from the answer leave the list.
        return run(Phase::Listed,
                   common() + QStringList{QStringLiteral("lsf"), QStringLiteral("--files-only"),
                                          QStringLiteral("-R"), QStringLiteral("--files-from-raw"),
                                          QStringLiteral("-"), QStringLiteral("--"),
                                          m_job.destination.folder()},
                   names);
    }
    case Phase::Listed: {
        if (!r.ok())
            return endWith(failure(r));
        QStringList there;
        for (const QByteArray& line : r.output.split('\n'))
            there << QString::fromUtf8(line);
        QStringList kept;
        for (const UploadPlan::Item& item : m_plan.deletes) {
            if (there.contains(item.name)) {
                kept << item.name;
                continue;
            }
            ++m_progress.filesDone;
            Q_EMIT linesDone(item.lines);
        }
        Q_EMIT progressChanged(m_progress);
        if (!kept.isEmpty())
            return endWith(QStringLiteral("The upload to '%1' did not delete '%2'. It stays on "
                                          "the list.")
                               .arg(m_job.destination.folder(), kept.join(QStringLiteral("', '"))));
        return end();
    }
    case Phase::Starting:
    case Phase::Idle:
        break;
    }
}

// Fills the run's folder and then rebuilds the plan from what was really staged. It returns false
// only after ending the run. With no sends m_stage stays null, which is harmless as m_groups is
// then empty and runGroup() goes on to the deletes without using it.
bool RcloneUploader::stageSends() {
    if (m_plan.sends.isEmpty())
        return true;
    m_stage = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                              QStringLiteral("/inkwick-upload-XXXXXX"));
    QStringList names;
    for (const UploadPlan::Item& item : m_plan.sends)
        names << item.name;
    const UniqueFd stageDir(m_stage->isValid() && UploadStage::makeParents(m_stage->path(), names)
                                ? ::open(QFile::encodeName(m_stage->path()).constData(),
                                         O_PATH | O_DIRECTORY | O_CLOEXEC)
                                : -1);
    if (!stageDir) {
        endWith(QStringLiteral("The upload could not be prepared in '%1': %2")
                    .arg(QDir::tempPath(), m_stage->isValid()
                                               ? QString::fromLocal8Bit(std::strerror(errno))
                                               : m_stage->errorString()));
        return false;
    }
    QList<UploadPlan::Item> staged;
    for (UploadPlan::Item& item : m_plan.sends) {
        const UploadStage::Staged s =
            UploadStage::put(m_job.blogFolder, item.name, stageDir.get(), m_tools.hardLinks);
        if (s.result == UploadStage::Staged::Result::Failed) {
            endWith(
                QStringLiteral("The upload could not be prepared: '%1': %2").arg(s.file, s.reason));
            return false;
        }
        if (s.result == UploadStage::Staged::Result::Staged) {
            // Size and time are those of the staged file, and confirmSend() later passes them to
            // UploadPlan::unchanged(). The time is in nanoseconds: 12 s and 5 ns give 12000000005.
            item.size = s.st.st_size;
            item.modified = qint64(s.st.st_mtim.tv_sec) * 1000000000 + s.st.st_mtim.tv_nsec;
            staged.append(item);
            continue;
        }
        const QString reason = s.result == UploadStage::Staged::Result::Missing
                                   ? QStringLiteral("the file is not in the blog folder")
                                   : s.reason;
        // An unfit file does not stop the run. Each of its lines is noted with the reason, and the
        // file is left out of the sends.
        for (const QString& line : item.lines)
            m_kept << QStringLiteral("'%1': %2").arg(UploadList::shown(line), reason);
    }
    // Must precede the loop below: the indexes stored there count positions in the reduced list.
    m_plan.sends = staged;
    m_plan.bytes = 0;
    m_groups.fill({}, 4);
    QString indexPage = m_job.indexPage;
    for (qsizetype i = 0; i < m_plan.sends.size(); ++i) {
        m_sendIndex.insert(m_plan.sends[i].name, i);
        m_plan.bytes += m_plan.sends[i].size;
        m_groups[sendGroup(m_plan.sends[i].name, indexPage)].append(i);
    }
    // Empty groups would start rclone with no names. After this a position is no longer the number
    // from sendGroup(): with only "index.html" and "rss.xml" and no index page given, they are
    // groups 0 and 1.
    m_groups.removeIf([](const QVector<qsizetype>& group) { return group.isEmpty(); });
    m_sendDone.fill(false, m_plan.sends.size());
    m_progress.filesTotal = int(m_plan.sends.size() + m_plan.deletes.size());
    m_progress.bytesTotal = m_plan.bytes;
    return true;
}

void RcloneUploader::runGroup() {
    if (m_group >= m_groups.size())
        return runDelete();
    m_copyFailure.clear();
    run(Phase::Copy,
        common() + QStringList{QStringLiteral("copy"), QStringLiteral("--files-from-raw"),
                               QStringLiteral("-"), QStringLiteral("--"), m_stage->path(),
                               m_job.destination.folder()},
        namesOf(m_groups[m_group]));
}

// Reached only once m_groups is used up. A group that fails ends the run earlier, so nothing is
// removed from the remote before the new files are confirmed.
void RcloneUploader::runDelete() {
    if (m_plan.deletes.isEmpty())
        return end();
    m_progress.removing = true;
    m_progress.currentFile.clear();
    Q_EMIT progressChanged(m_progress);
    QByteArray names;
    for (const UploadPlan::Item& item : m_plan.deletes)
        names += item.name.toUtf8() + '\n';
    run(Phase::Delete,
        common() + QStringList{QStringLiteral("delete"), QStringLiteral("--files-from-raw"),
                               QStringLiteral("-"), QStringLiteral("--"),
                               m_job.destination.folder()},
        names);
}

QByteArray RcloneUploader::namesOf(const QVector<qsizetype>& indexes) const {
    // One name a line: the list's names hold no line break (BlogPath's rule).
    QByteArray names;
    for (const qsizetype index : indexes)
        names += m_plan.sends[index].name.toUtf8() + '\n';
    return names;
}

void RcloneUploader::confirmSend(qsizetype index) {
    // Keeps a file named twice in the check's output from being counted twice.
    if (m_sendDone[index])
        return;
    m_sendDone[index] = true;
    ++m_progress.filesDone;
    const UploadPlan::Item& item = m_plan.sends[index];
    // What was confirmed is the staged file. If the one in the blog folder has changed since, its
    // lines stay on the list for another run, though the file still counts as done in the
    // progress.
    if (UploadPlan::unchanged(item, m_job.blogFolder))
        Q_EMIT linesDone(item.lines);
    else
        m_kept << QStringLiteral("'%1': it was written again during the upload")
                      .arg(UploadList::shown(item.name));
    Q_EMIT progressChanged(m_progress);
}

void RcloneUploader::endWith(const QString& failure) {
    // The first failure is the one reported; a later one does not replace it.
    if (m_failure.isEmpty())
        m_failure = failure;
    end();
}

void RcloneUploader::end() {
    // Lets finished() be emitted once for each run, even when a cancel and the end of a process
    // both lead here.
    if (m_phase == Phase::Idle)
        return;
    // The phase is Idle and the temporary folder removed before the signal, so a slot that calls
    // isRunning() gets false and may start the next run.
    m_phase = Phase::Idle;
    m_stage.reset();
    Q_EMIT finished(UploadOutcome::of(m_cancelled, m_failure, m_plan.keptNotes() + m_kept));
}

} // namespace inkwick
