// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/Uploader.h"

#include "upload/UploadFailure.h"
#include "upload/UploadStage.h"

#include "core/BlogPath.h"
#include "core/UniqueFd.h"
#include "core/UploadList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace inkwick {

namespace {

// Error output kept for the message: enough for every line that explains a failure.
constexpr qsizetype MaxErrorOutput = 64 * 1024;

QStringList namesOf(const QList<UploadPlan::Item>& items) {
    QStringList names;
    for (const UploadPlan::Item& item : items)
        names << item.name;
    return names;
}

QByteArray nulList(const QStringList& names) {
    QByteArray list;
    for (const QString& name : names) {
        list += QFile::encodeName(name);
        list += '\0';
    }
    return list;
}

// The work folders that this run, or one before it with the same lines, may have left on the
// server: rsync's receiver keeps all its temporary files in the top one, and the files that
// wait to be put in place in one in each folder it writes into. A line whose file is no
// longer there still names the folder an earlier run wrote into.
QStringList workFolders(const QStringList& lines) {
    QStringList folders{UploadPlan::workFolder()};
    for (const QString& line : lines) {
        if (!UploadList::lineFault(line).isEmpty())
            continue;
        const QString name = line.startsWith(UploadPlan::deletePrefix())
                                 ? line.mid(UploadPlan::deletePrefix().size())
                                 : line;
        const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0 || name.left(slash).split(QLatin1Char('/')).contains(folders[0]))
            continue;
        const QString folder = name.left(slash + 1) + folders[0];
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

} // namespace

Uploader::Uploader(UploadTools tools, QObject* parent)
    : QObject(parent), m_tools(std::move(tools)), m_git(m_tools), m_rclone(m_tools) {
    connect(&m_rclone, &RcloneUploader::progressChanged, this, [this](const UploadProgress& p) {
        m_progress = p;
        Q_EMIT progressChanged(p);
    });
    connect(&m_rclone, &RcloneUploader::linesDone, this, &Uploader::linesDone);
    connect(&m_rclone, &RcloneUploader::finished, this, &Uploader::finished);
    connect(&m_git, &GitUploader::progressChanged, this, [this](const UploadProgress& p) {
        m_progress = p;
        Q_EMIT progressChanged(p);
    });
    connect(&m_git, &GitUploader::linesDone, this, &Uploader::linesDone);
    connect(&m_git, &GitUploader::finished, this, &Uploader::finished);
}

Uploader::~Uploader() {
    // The owner is going: no signals any more, and no rsync left behind.
    blockSignals(true);
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

bool Uploader::start(const UploadJob& job) {
    if (isRunning())
        return false;
    if (job.destination.kind() == UploadDestination::Kind::Git) {
        m_progress = {};
        m_git.start(job);
        return true;
    }
    if (job.destination.kind() == UploadDestination::Kind::Rclone) {
        m_progress = {};
        m_rclone.start(job);
        return true;
    }
    m_job = job;
    m_checking = false;
    m_plan = UploadPlan::make(job.lines, job.blogFolder);
    begin();
    m_workFolders = workFolders(job.lines);
    for (qsizetype i = 0; i < m_plan.deletes.size(); ++i)
        m_deleteIndex.insert(m_plan.deletes[i].name, i);
    m_deleteDone.fill(false, m_plan.deletes.size());
    indexSends();
    return true;
}

void Uploader::indexSends() {
    m_sendIndex.clear();
    m_plan.bytes = 0;
    for (qsizetype i = 0; i < m_plan.sends.size(); ++i) {
        m_sendIndex.insert(m_plan.sends[i].name, i);
        m_plan.bytes += m_plan.sends[i].size;
    }
    m_sendDone.fill(false, m_plan.sends.size());
    m_sent.fill(false, m_plan.sends.size());
    m_sentBytes.fill(0, m_plan.sends.size());
    m_progress.filesTotal = int(m_plan.sends.size() + m_plan.deletes.size());
    m_progress.bytesTotal = m_plan.bytes;
}

bool Uploader::check(const UploadDestination& destination) {
    if (isRunning())
        return false;
    if (destination.kind() == UploadDestination::Kind::Git) {
        m_git.check(destination);
        return true;
    }
    if (destination.kind() == UploadDestination::Kind::Rclone) {
        m_rclone.check(destination);
        return true;
    }
    m_job = {};
    m_job.destination = destination;
    m_checking = true;
    m_plan = {};
    begin();
    return true;
}

void Uploader::begin() {
    m_phase = Phase::Starting;
    m_progress = {};
    m_cancelled = false;
    m_strict = false;
    m_failure.clear();
    m_unexplained.clear();
    m_leftBehind.clear();
    m_errors.clear();
    m_output = {};
    m_sendIndex.clear();
    m_deleteIndex.clear();
    m_current = -1;
    m_changed.clear();
    m_kept.clear();
    m_workFolders.clear();
    // The caller hears of the run only from its event loop, also when there is nothing to do.
    QTimer::singleShot(0, this, [this] {
        if (m_phase == Phase::Starting)
            next();
    });
}

void Uploader::cancel() {
    if (m_git.isRunning())
        return m_git.cancel();
    if (m_rclone.isRunning())
        return m_rclone.cancel();
    if (!isRunning() || m_cancelled)
        return;
    m_cancelled = true;
    if (!m_process)
        return; // the run ends before it starts anything
    m_process->terminate();
    // rsync ends on SIGTERM; one that hangs on a dead mount is killed.
    QTimer::singleShot(3000, m_process, [process = m_process] { process->kill(); });
}

void Uploader::cancelAndWait() {
    if (m_git.isRunning())
        return m_git.cancelAndWait();
    if (m_rclone.isRunning())
        return m_rclone.cancelAndWait();
    cancel();
    while (isRunning()) {
        if (!m_process) {
            end();
            break;
        }
        if (!m_process->waitForFinished(5000))
            m_process->kill();
    }
}

void Uploader::next() {
    if (m_cancelled) {
        end();
        return;
    }
    const UploadDestination& d = m_job.destination;
    const bool ssh = d.kind() == UploadDestination::Kind::Ssh;
    switch (m_phase) {
    case Phase::Starting:
        if (!d.isSet())
            return endWith(QStringLiteral("There is no upload destination: set one in Options."));
        if (d.kind() != UploadDestination::Kind::Ssh && d.kind() != UploadDestination::Kind::Folder)
            return endWith(
                QStringLiteral("Inkwick cannot upload to '%1' with rsync.").arg(d.displayName()));
        if (ssh)
            return runConfig();
        [[fallthrough]];
    case Phase::Config:
        if (m_checking)
            return runList();
        return stageSends();
    case Phase::Prepare:
        return runSend();
    case Phase::Send:
        return runCleanup();
    case Phase::Cleanup:
        if (!m_plan.deletes.isEmpty())
            return runDelete();
        [[fallthrough]];
    default:
        end();
    }
}

bool Uploader::makeStage() {
    if (!m_stage)
        m_stage = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                  QStringLiteral("/inkwick-upload-XXXXXX"));
    if (m_stage->isValid())
        return true;
    endWith(QStringLiteral("The upload could not be prepared in '%1': %2")
                .arg(QDir::tempPath(), m_stage->errorString()));
    return false;
}

void Uploader::endStaging(const QString& folder) {
    endWith(QStringLiteral("The upload could not be prepared in '%1': %2")
                .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
}

QStringList Uploader::rsyncCommon() const {
    // -s: the receiver gets names and folder as data, never as words of a remote shell.
    // -8: names come back as their bytes, so they can be matched to the list.
    QStringList args{QStringLiteral("-s"), QStringLiteral("-8")};
    if (m_job.destination.kind() == UploadDestination::Kind::Ssh)
        args << QStringLiteral("--timeout=120");
    return args;
}

bool Uploader::addRemoteShell(QStringList& args) {
    if (m_job.destination.kind() != UploadDestination::Kind::Ssh)
        return true;
    const std::optional<QString> shell =
        UploadTools::remoteShell(m_tools.sshCommand(m_job.destination, m_strict));
    if (!shell) {
        endWith(QStringLiteral("An ssh option holds a quote mark, which rsync cannot pass on."));
        return false;
    }
    args << QStringLiteral("-e") << *shell;
    return true;
}

void Uploader::runConfig() {
    // ssh's own reading of the person's configuration: host-key checking stays on whatever
    // it says, but is never switched off.
    QStringList args = m_tools.sshCommand(m_job.destination, false);
    args.removeFirst();
    args << QStringLiteral("-G") << m_job.destination.sshLogin();
    runProcess(Phase::Config, m_tools.ssh, args, {});
}

void Uploader::runList() {
    runCheck(Phase::List);
}

void Uploader::runCheck(Phase phase) {
    const UploadDestination& d = m_job.destination;
    if (d.kind() == UploadDestination::Kind::Folder) {
        const bool diagnosing = phase == Phase::Diagnose;
        const QString head = QStringLiteral("The upload to '%1' failed: ").arg(d.folder());
        if (!QFileInfo(d.folder()).isDir())
            return endWith(
                diagnosing
                    ? head + QStringLiteral("the folder does not exist.")
                    : QStringLiteral("The upload folder '%1' does not exist.").arg(d.folder()));
        if (::access(QFile::encodeName(d.folder()).constData(), W_OK) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            return endWith(
                diagnosing
                    ? head + QStringLiteral("the files cannot be written there (%1).").arg(reason)
                    : QStringLiteral("The upload folder '%1' cannot be written: %2")
                          .arg(d.folder(), reason));
        }
        return diagnosing ? endWith(m_unexplained) : end();
    }
    QStringList args = rsyncCommon();
    args << QStringLiteral("--list-only");
    if (!addRemoteShell(args))
        return;
    args << m_tools.rsyncOptions << QStringLiteral("--") << m_job.destination.rsyncTarget();
    runProcess(phase, m_tools.rsync, args, {});
}

void Uploader::stageSends() {
    if (m_plan.sends.isEmpty())
        return m_plan.deletes.isEmpty() ? end() : runCleanup();
    if (!makeStage())
        return;
    const QString root = m_stage->path() + QStringLiteral("/send");
    const UniqueFd stageDir(
        QDir().mkpath(root) && UploadStage::makeParents(root, namesOf(m_plan.sends))
            ? ::open(QFile::encodeName(root).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)
            : -1);
    if (!stageDir)
        return endStaging(root);
    QList<UploadPlan::Item> staged;
    for (UploadPlan::Item& item : m_plan.sends) {
        const UploadStage::Staged s =
            UploadStage::put(m_job.blogFolder, item.name, stageDir.get(), m_tools.hardLinks);
        if (s.result == UploadStage::Staged::Result::Failed)
            return endWith(
                QStringLiteral("The upload could not be prepared: '%1': %2").arg(s.file, s.reason));
        if (s.result == UploadStage::Staged::Result::Staged) {
            // What is sent now is what a later look at the file compares with.
            item.size = s.st.st_size;
            item.modified = qint64(s.st.st_mtim.tv_sec) * 1000000000 + s.st.st_mtim.tv_nsec;
            staged.append(item);
            continue;
        }
        const QString reason = s.result == UploadStage::Staged::Result::Missing
                                   ? QStringLiteral("the file is not in the blog folder")
                                   : s.reason;
        for (const QString& line : item.lines)
            m_plan.kept.append({line, reason});
    }
    m_plan.sends = staged;
    indexSends();
    if (m_plan.sends.isEmpty())
        return m_plan.deletes.isEmpty() ? end() : runCleanup();
    runPrepare();
}

void Uploader::runPrepare() {
    // rsync's receiver wants the folder for its temporary files before the first file comes.
    // Only that folder is made, readable by no one else, so no web server shows a page that
    // is still arriving; what an interrupted run left in it stays for this run to build on.
    const QString root = m_stage->path() + QStringLiteral("/prepare");
    const QString folder = root + QLatin1Char('/') + UploadPlan::workFolder();
    if (!QDir().mkpath(root) ||
        (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST))
        return endStaging(root);
    QStringList args = rsyncCommon();
    args << QStringLiteral("--files-from=-") << QStringLiteral("--from0");
    if (!addRemoteShell(args))
        return;
    args << m_tools.rsyncOptions << QStringLiteral("--") << root + QLatin1Char('/')
         << m_job.destination.rsyncTarget();
    runProcess(Phase::Prepare, m_tools.rsync, args, nulList({UploadPlan::workFolder()}));
}

void Uploader::runSend() {
    const QString root = m_stage->path() + QStringLiteral("/send");
    const QString work = UploadPlan::workFolder();
    QStringList args = rsyncCommon();
    // No -L or -l: the folder holds plain files only, and rsync would skip anything else
    // rather than follow it. --remove-source-files makes the receiver confirm each file, and
    // its name in the run's folder goes only then. -t keeps the times, so unchanged files are
    // skipped. --delay-updates puts every file in place together once all have arrived:
    // readers never see a new page without its pictures, and a run that breaks off changes
    // nothing there. Until then every file is written in the work folder at the top
    // (--temp-dir) and waits in the work folder beside its place (--partial-dir); whatever a
    // run that broke off left there, even one whose receiver was killed, stays out of sight,
    // gives the next run what already arrived, and goes with the run's last step.
    args << QStringLiteral("-t") << QStringLiteral("--omit-dir-times")
         << QStringLiteral("--delay-updates") << QStringLiteral("--temp-dir=") + work
         << QStringLiteral("--partial-dir=") + work << QStringLiteral("--remove-source-files")
         << QStringLiteral("--files-from=-") << QStringLiteral("--from0")
         << QStringLiteral("--info=name1,remove1,progress1");
    if (m_job.destination.kind() == UploadDestination::Kind::Folder)
        args << QStringLiteral("--fsync"); // rsync replaces each file atomically; make it last
    if (!addRemoteShell(args))
        return;
    args << m_tools.rsyncOptions << QStringLiteral("--") << root + QLatin1Char('/')
         << m_job.destination.rsyncTarget();
    runProcess(Phase::Send, m_tools.rsync, args, nulList(namesOf(m_plan.sends)));
}

void Uploader::runDelete() {
    if (!makeStage())
        return;
    // Names missing from an empty folder: rsync removes them on the receiver.
    const QString root = m_stage->path() + QStringLiteral("/delete");
    if (!QDir().mkpath(root) || !UploadStage::makeParents(root, namesOf(m_plan.deletes)))
        return endStaging(root);
    QStringList args = rsyncCommon();
    args << QStringLiteral("--delete-missing-args") << QStringLiteral("--files-from=-")
         << QStringLiteral("--from0") << QStringLiteral("--info=del1");
    if (!addRemoteShell(args))
        return;
    args << m_tools.rsyncOptions << QStringLiteral("--") << root + QLatin1Char('/')
         << m_job.destination.rsyncTarget();
    m_progress.removing = true;
    m_progress.currentFile.clear();
    Q_EMIT progressChanged(m_progress);
    runProcess(Phase::Delete, m_tools.rsync, args, nulList(namesOf(m_plan.deletes)));
}

void Uploader::runCleanup() {
    if (!makeStage())
        return;
    // The work folders, missing from an empty folder, are removed with all they hold (--force)
    // by rsync alone, as a server that allows nothing but rsync needs. Nothing else there is
    // named, no folder is made (--existing) and none is touched on the way
    // (--no-implied-dirs), not even one that is a link there.
    const QString root = m_stage->path() + QStringLiteral("/cleanup");
    if (!QDir().mkpath(root) || !UploadStage::makeParents(root, m_workFolders))
        return endStaging(root);
    QStringList args = rsyncCommon();
    args << QStringLiteral("--delete-missing-args") << QStringLiteral("--force")
         << QStringLiteral("--existing") << QStringLiteral("--no-implied-dirs")
         << QStringLiteral("--files-from=-") << QStringLiteral("--from0");
    if (!addRemoteShell(args))
        return;
    args << m_tools.rsyncOptions << QStringLiteral("--") << root + QLatin1Char('/')
         << m_job.destination.rsyncTarget();
    runProcess(Phase::Cleanup, m_tools.rsync, args, nulList(m_workFolders));
}

void Uploader::runProcess(Phase phase, const QString& program, const QStringList& args,
                          const QByteArray& input) {
    m_phase = phase;
    m_errors.clear();
    m_output = {};
    m_process = new QProcess(this);
    m_process->setProcessEnvironment(UploadTools::environment());
    connect(m_process, &QProcess::readyReadStandardOutput, this, &Uploader::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, [this] {
        const QByteArray more = m_process->readAllStandardError();
        if (m_errors.size() < MaxErrorOutput)
            m_errors += more.left(MaxErrorOutput - m_errors.size());
    });
    connect(m_process, &QProcess::finished, this, &Uploader::processFinished);
    connect(m_process, &QProcess::errorOccurred, this, [this, program](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            endWith(UploadFailure::notStarted(program, m_process->errorString()));
    });
    m_process->start(program, args);
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->write(input);
        m_process->closeWriteChannel();
    }
}

void Uploader::readOutput() {
    if (m_phase != Phase::Send && m_phase != Phase::Delete)
        return; // read whole when the process ends
    handle(m_output.feed(m_process->readAllStandardOutput()));
}

void Uploader::handle(const QList<RsyncOutput::Event>& events) {
    bool moved = false;
    for (const RsyncOutput::Event& e : events) {
        switch (e.kind) {
        case RsyncOutput::Event::Kind::Line:
            if (m_phase == Phase::Send) {
                const auto it = m_sendIndex.constFind(e.name);
                if (it == m_sendIndex.constEnd())
                    break;
                if (m_current >= 0 && m_current != *it)
                    markSent(m_current);
                m_current = *it;
                m_progress.currentFile = e.name;
                moved = true;
            }
            break;
        case RsyncOutput::Event::Kind::Progress:
            if (m_phase == Phase::Send && m_current >= 0) {
                m_sentBytes[m_current] = qMin(e.bytes, m_plan.sends[m_current].size);
                if (e.finished)
                    markSent(m_current);
                moved = true;
            }
            break;
        case RsyncOutput::Event::Kind::Received:
            // Only a link that is really gone counts: a file may be named like this line.
            if (m_phase == Phase::Send) {
                const auto it = m_sendIndex.constFind(e.name);
                if (it != m_sendIndex.constEnd() && stagedGone(*it))
                    confirmSend(*it);
            }
            break;
        case RsyncOutput::Event::Kind::Deleted:
            if (m_phase == Phase::Delete) {
                QString name = e.name;
                if (name.endsWith(QLatin1Char('/')))
                    name.chop(1);
                const auto it = m_deleteIndex.constFind(name);
                if (it != m_deleteIndex.constEnd()) {
                    m_progress.currentFile = name;
                    confirmDelete(*it);
                }
            }
            break;
        case RsyncOutput::Event::Kind::Kept:
            if (m_phase == Phase::Delete && m_deleteIndex.contains(e.name))
                m_kept << e.name;
            break;
        }
    }
    if (moved) {
        updateBytes();
        Q_EMIT progressChanged(m_progress);
    }
}

bool Uploader::stagedGone(qsizetype index) const {
    const QByteArray link =
        QFile::encodeName(m_stage->path() + QStringLiteral("/send/") + m_plan.sends[index].name);
    struct stat st;
    return ::lstat(link.constData(), &st) != 0 && errno == ENOENT;
}

void Uploader::updateBytes() {
    qint64 done = 0;
    for (const qint64 sent : m_sentBytes)
        done += sent;
    m_progress.bytesDone = done;
}

void Uploader::markSent(qsizetype index) {
    m_sentBytes[index] = m_plan.sends[index].size;
    if (m_sent[index])
        return;
    m_sent[index] = true;
    ++m_progress.filesDone;
}

void Uploader::confirmSend(qsizetype index) {
    if (m_sendDone[index])
        return;
    m_sendDone[index] = true;
    markSent(index);
    updateBytes();
    const UploadPlan::Item& item = m_plan.sends[index];
    if (UploadPlan::unchanged(item, m_job.blogFolder))
        Q_EMIT linesDone(item.lines);
    else
        m_changed << item.name; // the version sent is not the one there now
    Q_EMIT progressChanged(m_progress);
}

void Uploader::confirmDelete(qsizetype index) {
    if (m_deleteDone[index])
        return;
    m_deleteDone[index] = true;
    ++m_progress.filesDone;
    Q_EMIT linesDone(m_plan.deletes[index].lines);
    Q_EMIT progressChanged(m_progress);
}

void Uploader::processFinished(int exitCode, QProcess::ExitStatus status) {
    QProcess* process = m_process;
    const QByteArray rest = process->readAllStandardOutput();
    m_errors += process->readAllStandardError().left(MaxErrorOutput);
    process->disconnect(this);
    process->deleteLater();
    m_process = nullptr;
    const Phase phase = m_phase;
    const bool ok = status == QProcess::NormalExit && exitCode == 0;
    const QString errors = QString::fromLocal8Bit(m_errors);

    if (phase == Phase::Config) {
        // "no" reads back as "false": then the check is forced on.
        for (const QByteArray& line : rest.split('\n')) {
            if (line.trimmed() == "stricthostkeychecking false")
                m_strict = true;
        }
        if (!ok && !m_cancelled)
            return endWith(QStringLiteral("ssh could not read its configuration for '%1': %2")
                               .arg(m_job.destination.displayName(), errors.trimmed()));
        return next();
    }

    if (phase == Phase::Send || phase == Phase::Delete) {
        handle(m_output.feed(rest));
        handle(m_output.finish());
    }
    if (phase == Phase::Send) {
        // The links rsync removed are the files the receiver confirmed, whatever it printed.
        for (qsizetype i = 0; i < m_plan.sends.size(); ++i) {
            if (!m_sendDone[i] && stagedGone(i))
                confirmSend(i);
        }
    }
    if (phase == Phase::Delete && ok && !m_cancelled) {
        // A file already missing on the receiver is not mentioned; it is gone all the same.
        for (qsizetype i = 0; i < m_plan.deletes.size(); ++i) {
            if (!m_kept.contains(m_plan.deletes[i].name))
                confirmDelete(i);
        }
        if (!m_kept.isEmpty())
            return endWith(
                (m_kept.size() == 1
                     ? QStringLiteral("The upload to '%1' did not delete '%2': it is a folder that "
                                      "is not empty there. It stays on the list.")
                     : QStringLiteral("The upload to '%1' did not delete '%2': they are folders "
                                      "that are not empty there. They stay on the list."))
                    .arg(m_job.destination.displayName(), m_kept.join(QStringLiteral("', '"))));
    }
    if (m_cancelled)
        return end();
    if (phase == Phase::Cleanup && !ok) {
        // The files are in place; the deletes still go, and the next run tries again.
        m_leftBehind = UploadFailure::leftBehind(m_job.destination, UploadPlan::workFolder(),
                                                 exitCode, errors);
        return next();
    }
    if (phase == Phase::Diagnose) {
        // The check's reason when it found one, else what the run itself said.
        if (!ok && UploadFailure::classify(exitCode, errors) != UploadFailure::Reason::Other)
            return endWith(UploadFailure::message(m_job.destination, exitCode, errors));
        return endWith(m_unexplained);
    }
    if (!ok && status == QProcess::NormalExit && !m_checking &&
        UploadFailure::classify(exitCode, errors) == UploadFailure::Reason::Other) {
        // rsync may lose the receiver's own message when it stops early (a missing folder,
        // a full disk): a quick check of the destination tells the reason.
        m_unexplained = UploadFailure::message(m_job.destination, exitCode, errors);
        return runCheck(Phase::Diagnose);
    }
    if (!ok) {
        if (status != QProcess::NormalExit)
            return endWith(QStringLiteral("The upload to '%1' failed: rsync stopped (%2).")
                               .arg(m_job.destination.displayName(), process->errorString()));
        return endWith(UploadFailure::message(m_job.destination, exitCode, errors));
    }
    if (phase == Phase::Send && m_sendDone.contains(false))
        return endWith(QStringLiteral("The upload to '%1' ended without confirming every file.")
                           .arg(m_job.destination.displayName()));
    next();
}

void Uploader::endWith(const QString& failure) {
    if (m_failure.isEmpty())
        m_failure = failure;
    if (m_process) {
        // A failure to start: the process sends no finished signal.
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
    }
    end();
}

void Uploader::end() {
    if (m_phase == Phase::Idle)
        return;
    m_phase = Phase::Idle;
    m_stage.reset();
    QStringList notes = m_plan.keptNotes();
    for (const QString& name : m_changed)
        notes << QStringLiteral("'%1': it was written again during the upload").arg(name);
    UploadOutcome outcome = UploadOutcome::of(m_cancelled, m_failure, notes);
    if (outcome.result == UploadOutcome::Result::Failed && !m_leftBehind.isEmpty()) {
        outcome.message += QStringLiteral("\r\n") + m_leftBehind;
    } else if (outcome.result == UploadOutcome::Result::Done && !m_leftBehind.isEmpty()) {
        // The files are in place, but the run's work folder stays on the server.
        outcome.result = UploadOutcome::Result::Failed;
        outcome.message =
            m_leftBehind +
            (outcome.message.isEmpty() ? QString() : QStringLiteral("\r\n") + outcome.message);
    }
    Q_EMIT finished(outcome);
}

} // namespace inkwick
