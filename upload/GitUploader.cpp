// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/GitUploader.h"

#include "upload/GitFailure.h"

#include "core/BlogPath.h"
#include "core/UniqueFd.h"
#include "core/UploadList.h"

#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace inkwick {

namespace {

// Input kept waiting for fast-import: enough to keep it busy, little enough that a blog of
// large pictures is never all in memory at once.
constexpr qint64 FeedAhead = 1024 * 1024;

// The path of a status record ("1 XY sub mH mI mW hH hI path", "? path", ...): the text
// after the fields that come before it.
QString statusPath(const QByteArray& record) {
    // The number of space-separated fields before the path depends on the record's first
    // character. An untracked "? path" has one, which is also the default for other or empty
    // records.
    int fields = 0;
    switch (record.isEmpty() ? '\0' : record[0]) {
    case '1':
        fields = 8;
        break;
    case '2':
        fields = 9;
        break;
    case 'u':
        fields = 10;
        break;
    default:
        fields = 1;
    }
    // Each round moves just past the next space, and a record with too few fields gives -1 and
    // ends the loop. The path is taken as the whole rest, so its own spaces survive: "? my
    // page.html" stops at 2 and yields "my page.html".
    qsizetype at = 0;
    for (int i = 0; i < fields && at >= 0; ++i)
        at = record.indexOf(' ', at) < 0 ? -1 : record.indexOf(' ', at) + 1;
    return at < 0 ? QString() : QString::fromUtf8(record.mid(at));
}

// A path through a folder named like git's own (".git" in any case), which no commit may
// hold: a checkout would write into the repository itself.
bool inGitFolder(const QString& path) {
    // Whole path parts are compared, so "a/.GIT/x" is caught while ".gitignore" passes.
    for (const QStringView part : QStringView(path).split(QLatin1Char('/'))) {
        if (part.compare(QLatin1String(".git"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The outcome of one read. The bytes count only when error is 0, as a read that fails midway
// leaves the part it got. The stat is taken before the reading, so a write during the read can
// show up as a newer time later on.
struct ReadFile {
    int error = 0; // errno of the failure; 0 when read
    QByteArray bytes;
    struct stat st {};
};

// The bytes of a plain file of the blog folder reached without any symbolic link.
ReadFile readPlain(const QString& folder, const QString& name) {
    ReadFile file;
    // Not blocking on the open: a FIFO where a page belongs would wait for ever.
    const UniqueFd fd(BlogPath::open(folder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                                     BlogPath::Links::None));
    // errno is picked up at once, before another call can overwrite it.
    if (!fd || ::fstat(fd.get(), &file.st) != 0) {
        file.error = errno;
        return file;
    }
    if (!S_ISREG(file.st.st_mode)) {
        file.error = ELOOP; // told apart from a missing file by plainFileFault
        return file;
    }
    // The size is a hint for the buffer. The loop reads until the end of the file, so bytes.size()
    // may differ from st_size when the file grows or shrinks meanwhile.
    file.bytes.reserve(qsizetype(file.st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            // A signal interrupted the read before it got data; it is simply tried again.
            if (errno == EINTR)
                continue;
            file.error = errno;
            return file;
        }
        file.bytes.append(buffer, got);
    }
    return file;
}

} // namespace

// The two signals drive the run: ended() leads from one git command to the next, and inputTaken
// tops up the input of fast-import as it drains.
GitUploader::GitUploader(UploadTools tools, QObject* parent)
    : QObject(parent), m_tools(std::move(tools)) {
    connect(&m_process, &ToolProcess::ended, this, &GitUploader::ended);
    connect(&m_process, &ToolProcess::inputTaken, this, [this] {
        if (m_phase == Phase::Import)
            feedImport();
    });
}

// Writes a path as the C-style quoted string that fast-import reads. Control bytes become a
// backslash and three octal digits, so a digit that follows is not taken into the escape: byte
// 0x1f gives \037 and 0x7f gives \177. Bytes of 0x80 and above, the UTF-8 of other letters, pass
// unchanged.
QByteArray GitUploader::quotedPath(const QString& path) {
    QByteArray quoted("\"");
    for (const char c : path.toUtf8()) {
        // Without the cast, a platform with signed char would see UTF-8 bytes as negative and take
        // them for control bytes.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (u < 0x20 || u == 0x7f) {
            quoted += '\\';
            quoted += char('0' + (u >> 6));
            quoted += char('0' + ((u >> 3) & 7));
            quoted += char('0' + (u & 7));
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

void GitUploader::start(const UploadJob& job) {
    begin(job, false);
}

// Goes through the same first steps as an upload, with a job that holds just the destination, and
// turns off to a dry run once the upstream is known. It commits nothing.
void GitUploader::check(const UploadDestination& destination) {
    UploadJob job;
    job.destination = destination;
    begin(job, true);
}

// Clears what an earlier run left behind. The members not reset here, such as m_top, m_branch and
// m_ident, are filled by the step that precedes their first use.
void GitUploader::begin(const UploadJob& job, bool checking) {
    m_job = job;
    m_checking = checking;
    m_plan = UploadPlan::make(job.lines, job.blogFolder);
    m_progress = {};
    m_progress.filesTotal = int(m_plan.sends.size() + m_plan.deletes.size());
    m_progress.bytesTotal = m_plan.bytes;
    m_cancelled = false;
    m_failure.clear();
    m_kept.clear();
    m_imported.clear();
    m_fed = 0;
    m_ahead = false;
    m_entryThere = false;
    m_git = UploadTools::locate(m_tools.git);
    m_phase = Phase::Locate;
    // The caller hears of the run only from its event loop, also when it cannot begin.
    QTimer::singleShot(0, this, [this] {
        // The run may have been cancelled since begin(), which leaves the phase Idle. After a
        // cancel and a new begin(), two of these timers are pending: the first starts git, and the
        // second finds it running and does nothing.
        if (m_phase != Phase::Locate || m_process.isRunning())
            return;
        if (m_git.isEmpty())
            return endWith(UploadTools::missingTool(QStringLiteral("git"), QStringLiteral("git")));
        if (!QFileInfo(m_job.destination.folder()).isDir())
            return endWith(QStringLiteral("The git working copy '%1' does not exist.")
                               .arg(m_job.destination.folder()));
        // Prints two lines: the top folder of the working copy, and the way from there down to the
        // destination, empty at the top itself.
        run(Phase::Locate,
            {QStringLiteral("-C"), m_job.destination.folder(), QStringLiteral("rev-parse"),
             QStringLiteral("--show-toplevel"), QStringLiteral("--show-prefix")});
    });
}

void GitUploader::cancel() {
    if (!isRunning())
        return;
    // Set before the process is stopped, so that ended() takes its end for a cancel and not for a
    // failure of git.
    m_cancelled = true;
    // With a process running, the run ends through ended(). Between begin() and its timer there is
    // none to report back, so end() is called directly.
    if (m_process.isRunning())
        m_process.stop();
    else
        end();
}

void GitUploader::cancelAndWait() {
    cancel();
    m_process.waitForEnd();
    // Covers the case that the wait brought no call of ended(); end() emits finished just once per
    // run in any case.
    if (isRunning())
        end();
}

void GitUploader::run(Phase phase, const QStringList& args, const QByteArray& input,
                      bool closeInput) {
    // The phase names the command that is about to run. It is set before the start, as next()
    // reads it to know whose result it got.
    m_phase = phase;
    m_process.start(m_git, m_tools.gitOptions + args, input, closeInput);
}

void GitUploader::ended(const ToolResult& result) {
    // The order of these tests matters: a process stopped by a cancel or by feedImport() also
    // returns a bad result, which must not be reported as git's own failure.
    if (m_cancelled)
        return end();
    if (!m_failure.isEmpty())
        return end(); // the import was stopped on purpose
    if (!result.started)
        return endWith(QStringLiteral("The upload could not start: '%1' could not be run (%2).")
                           .arg(m_git, result.errors));
    next(result);
}

// The heart of the run: takes the result of the command m_phase names and starts the next one or
// ends the run. An upload goes through Locate, Status, Upstream, UpstreamRef, Ident, perhaps Mark,
// then Import, Compare, Merge, DropRef and Push. The commit is built on a work ref first, and the
// branch moves to it at Merge, so a failure before that leaves the branch alone.
void GitUploader::next(const ToolResult& r) {
    const QString where = m_job.destination.folder();
    // Built for each result, also a good one, so that the cases below can use it. The output is
    // added to the errors because the porcelain report of a push goes to standard output.
    const QString failed = GitFailure::message(where, r.errors + QString::fromUtf8(r.output));
    const QStringList inTop{QStringLiteral("-C"), m_top};
    switch (m_phase) {
    case Phase::Locate: {
        if (!r.ok()) {
            if (r.errors.contains(QLatin1String("not a git repository")))
                return endWith(QStringLiteral("'%1' is not a git working copy: name the folder of "
                                              "a clone (git clone) of your pages' repository.")
                                   .arg(where));
            if (r.errors.contains(QLatin1String("work tree")))
                return endWith(QStringLiteral("'%1' is a git repository without files to work "
                                              "on (a bare one): name the folder of a clone of "
                                              "it instead.")
                                   .arg(where));
            return endWith(failed);
        }
        // For a destination /srv/site/blog in the repository /srv/site, the lines are "/srv/site"
        // and "blog/". The prefix carries its own slash, so names are simply appended to it.
        const QList<QByteArray> lines = r.output.split('\n');
        m_top = QString::fromUtf8(lines.value(0));
        m_prefix = QString::fromUtf8(lines.value(1));
        // With -z the records end in a NUL and paths come unquoted, which is the form readStatus()
        // splits. Untracked files are listed singly and count as changes too.
        return run(Phase::Status,
                   QStringList{QStringLiteral("-C"), m_top, QStringLiteral("status"),
                               QStringLiteral("--porcelain=v2"), QStringLiteral("--branch"),
                               QStringLiteral("-z"), QStringLiteral("--untracked-files=all")});
    }
    case Phase::Status:
        if (!r.ok())
            return endWith(failed);
        // On false, readStatus() has ended the run already, with its message.
        if (!readStatus(r.output))
            return;
        // The upstream as the branch's configuration names it, also for a branch with no
        // commit yet (a clone of an empty repository).
        return run(Phase::Upstream,
                   inTop + QStringList{QStringLiteral("config"), QStringLiteral("-z"),
                                       QStringLiteral("--get"),
                                       QStringLiteral("branch.%1.remote").arg(m_branch)});
    case Phase::Upstream:
        // With -z git ends the value with a NUL, which is cut off here. A key that is not set
        // makes git config fail, and that leads to noUpstream().
        m_remote = QString::fromUtf8(r.output.left(r.output.indexOf('\0')));
        if (!r.ok() || m_remote.isEmpty())
            return noUpstream();
        return run(Phase::UpstreamRef,
                   inTop + QStringList{QStringLiteral("config"), QStringLiteral("-z"),
                                       QStringLiteral("--get"),
                                       QStringLiteral("branch.%1.merge").arg(m_branch)});
    case Phase::UpstreamRef: {
        m_remoteRef = QString::fromUtf8(r.output.left(r.output.indexOf('\0')));
        // The full name of the ref is needed, as it becomes the target of the push, like
        // "HEAD:refs/heads/main".
        if (!r.ok() || !m_remoteRef.startsWith(QLatin1String("refs/")))
            return noUpstream();
        if (m_checking) {
            // With no commit yet, HEAD names nothing that could be pushed. Listing the server's
            // branches still tests the connection and the login.
            if (m_head.isEmpty())
                return run(Phase::DryRun, inTop + QStringList{QStringLiteral("ls-remote"),
                                                              QStringLiteral("--heads"),
                                                              QStringLiteral("--"), m_remote});
            return run(Phase::DryRun,
                       inTop + QStringList{QStringLiteral("push"), QStringLiteral("--dry-run"),
                                           QStringLiteral("--porcelain"), QStringLiteral("--"),
                                           m_remote, QStringLiteral("HEAD:") + m_remoteRef});
        }
        // Nothing to commit, but a commit from an earlier upload may still wait to be pushed.
        if (m_plan.sends.isEmpty() && m_plan.deletes.isEmpty())
            return push();
        // Gives the name, address and time in the form that the committer line of fast-import
        // takes, and fails when git has no identity to use.
        return run(Phase::Ident, inTop + QStringList{QStringLiteral("var"),
                                                     QStringLiteral("GIT_COMMITTER_IDENT")});
    }
    case Phase::Ident:
        if (!r.ok())
            return endWith(failed);
        m_ident = QString::fromUtf8(r.output.trimmed());
        // Looks for the entry's mark in the committed files, which needs a HEAD to search. The
        // answer decides the wording of the commit message and nothing else.
        if (!m_job.entryMark.isEmpty() && !m_head.isEmpty())
            return run(Phase::Mark,
                       inTop + QStringList{QStringLiteral("grep"), QStringLiteral("-q"),
                                           QStringLiteral("-F"), QStringLiteral("-e"),
                                           m_job.entryMark, QStringLiteral("HEAD"),
                                           QStringLiteral("--")});
        return startImport();
    case Phase::Mark:
        // A failed search counts as not found, since no more than "Add" or "Update" hangs on it.
        m_entryThere = r.ok();
        return startImport();
    case Phase::Import:
        if (!r.ok())
            return endWith(failed);
        // A branch without a commit has no HEAD to compare with, so Compare is skipped.
        if (m_head.isEmpty())
            return run(Phase::Merge,
                       inTop + QStringList{QStringLiteral("merge"), QStringLiteral("--ff-only"),
                                           QStringLiteral("--quiet"), workRef()});
        return run(Phase::Compare,
                   inTop + QStringList{QStringLiteral("diff-tree"), QStringLiteral("--quiet"),
                                       QStringLiteral("HEAD"), workRef()});
    case Phase::Compare:
        if (r.ok()) // the branch holds these very files already: nothing to commit
            return run(Phase::DropRef, inTop + QStringList{QStringLiteral("update-ref"),
                                                           QStringLiteral("-d"), workRef()});
        // diff-tree --quiet exits with 0 for equal trees and 1 for different ones. Any other code,
        // or a crash, is a real failure.
        if (r.exitCode != 1 || r.crashed)
            return endWith(failed);
        // The work commit's parent is the HEAD that Status saw. Should the branch have moved on
        // since, --ff-only refuses rather than making a merge commit.
        return run(Phase::Merge,
                   inTop + QStringList{QStringLiteral("merge"), QStringLiteral("--ff-only"),
                                       QStringLiteral("--quiet"), workRef()});
    case Phase::Merge:
        if (!r.ok())
            return endWith(failed);
        // The branch now holds a commit that the upstream lacks; without this, push() would take
        // the files for uploaded.
        m_ahead = true;
        return run(Phase::DropRef, inTop + QStringList{QStringLiteral("update-ref"),
                                                       QStringLiteral("-d"), workRef()});
    case Phase::DropRef:
        // A work ref left behind is harmless: the next run starts it afresh.
        return push();
    case Phase::Push:
        if (!r.ok())
            return endWith(failed);
        // Comes before end(), which hands the notes that confirmAll() adds to m_kept to the
        // outcome.
        confirmAll();
        return end();
    case Phase::DryRun:
        if (!r.ok())
            return endWith(failed);
        return end();
    case Phase::Idle:
        break;
    }
}

// Reads the branch, its commit and its lead over the upstream from the status, and returns false
// after ending the run when the working copy is not fit for a commit.
bool GitUploader::readStatus(const QByteArray& status) {
    const QString where = m_job.destination.folder();
    QStringList changed;
    bool upstream = false;
    bool counted = false;
    m_branch.clear();
    m_head.clear();
    const QList<QByteArray> records = status.split('\0');
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QByteArray& record = records[i];
        if (record.startsWith("# branch.oid ")) {
            const QByteArray oid = record.mid(13);
            // A branch with no commit yet reports "(initial)", and m_head stays empty. Later steps
            // take an empty m_head to mean just that.
            if (oid != "(initial)")
                m_head = QString::fromLatin1(oid);
        } else if (record.startsWith("# branch.head ")) {
            m_branch = QString::fromUtf8(record.mid(14));
        } else if (record.startsWith("# branch.upstream ")) {
            upstream = true;
        } else if (record.startsWith("# branch.ab ")) {
            counted = true;
            // "+2 -0" means two commits to push. "+0 -3" is merely behind and gives false.
            m_ahead = !record.mid(12).startsWith("+0 ");
        } else if (!record.isEmpty() && !record.startsWith('#')) {
            changed << statusPath(record);
            // Without the skip, the former path would be read as a status record and give a wrong
            // name in the message.
            if (record.startsWith('2'))
                ++i; // a rename's former path follows as a record of its own
        }
    }
    // An upstream branch that is not there yet (never pushed) gets the first push.
    if (upstream && !counted)
        m_ahead = true;
    // Up to three names are shown: five changes give three names and ", ...".
    if (!changed.isEmpty()) {
        QStringList shown;
        for (const QString& name : changed.mid(0, 3))
            shown << UploadList::shown(name);
        endWith(QStringLiteral("The git working copy '%1' has changes that are not committed "
                               "(%2%3). Inkwick commits only the blog's files: commit or undo "
                               "those changes first, so that nothing goes up that you did not "
                               "mean to publish.")
                    .arg(where, shown.join(QStringLiteral(", ")),
                         changed.size() > 3 ? QStringLiteral(", ...") : QString()));
        return false;
    }
    // "(detached)" is what git reports in place of a branch name when HEAD points straight at a
    // commit.
    if (m_branch.isEmpty() || m_branch == QLatin1String("(detached)")) {
        endWith(QStringLiteral("The git working copy '%1' is on no branch (a detached HEAD): "
                               "check out the branch your pages are built from.")
                    .arg(where));
        return false;
    }
    return true;
}

// Relies on m_entryThere, so the Mark step has to come before startImport().
QString GitUploader::commitMessage() const {
    if (!m_job.entry.isEmpty())
        return (m_entryThere ? QStringLiteral("Update the entry of %1")
                             : QStringLiteral("Add the entry of %1"))
            .arg(m_job.entry);
    const qsizetype files = m_plan.sends.size() + m_plan.deletes.size();
    return files == 1 ? QStringLiteral("Update the blog: 1 file")
                      : QStringLiteral("Update the blog: %1 files").arg(files);
}

// Opens the fast-import stream. The reset starts the work ref afresh, whatever an earlier run left
// there. The data count is in bytes, so the message is turned into UTF-8 before it is measured:
// "Update the blog: 1 file" and its newline give "data 24".
void GitUploader::startImport() {
    const QByteArray message = commitMessage().toUtf8() + '\n';
    QByteArray header = "reset " + workRef().toUtf8() + "\ncommit " + workRef().toUtf8() +
                        "\ncommitter " + m_ident.toUtf8() + "\ndata " +
                        QByteArray::number(message.size()) + '\n' + message;
    // With the current commit as parent, files that the stream does not name stay as they are.
    // Without one, the commit becomes the first of the branch.
    if (!m_head.isEmpty())
        header += "from " + m_head.toLatin1() + '\n';
    // --done: a stream that breaks off before its end commits nothing.
    run(Phase::Import,
        {QStringLiteral("-C"), m_top, QStringLiteral("fast-import"), QStringLiteral("--quiet"),
         QStringLiteral("--force"), QStringLiteral("--done")},
        header, false);
    // The input was left open for the files. The test guards against a start that has failed and
    // ended the run already.
    if (m_phase == Phase::Import && m_process.isRunning())
        feedImport();
}

// Called once after the start and again whenever input was taken; m_fed remembers the place
// between calls. The amount waiting is checked before a file is read, so it can exceed FeedAhead
// by the last file added.
void GitUploader::feedImport() {
    while (m_process.isRunning() && m_failure.isEmpty() && m_process.pendingInput() < FeedAhead &&
           m_fed < m_plan.sends.size()) {
        // A copy, as its size and time are replaced below by those of the file really read. m_fed
        // moves on here, so a skipped item is not tried again.
        UploadPlan::Item item = m_plan.sends[m_fed++];
        if (inGitFolder(m_prefix + item.name)) {
            for (const QString& line : item.lines)
                m_kept << QStringLiteral("'%1': git keeps its own files in a folder of that "
                                         "name, and a commit may hold none")
                              .arg(UploadList::shown(line));
            continue;
        }
        ReadFile file = readPlain(m_job.blogFolder, item.name);
        // A missing file costs just its own lines, which are noted as kept, and the upload goes on
        // with the rest.
        if (file.error == ENOENT || file.error == ENOTDIR) {
            for (const QString& line : item.lines)
                m_kept << QStringLiteral("'%1': the file is not in the blog folder")
                              .arg(UploadList::shown(line));
            continue;
        }
        if (file.error == ELOOP || file.error == EXDEV) {
            QString reason = BlogPath::plainFileFault(m_job.blogFolder, item.name);
            // The fault found on opening is gone on this second look, so the path must have
            // changed in between.
            if (reason.isEmpty())
                reason = QStringLiteral("it was changed while the upload was prepared");
            for (const QString& line : item.lines)
                m_kept << QStringLiteral("'%1': %2").arg(UploadList::shown(line), reason);
            continue;
        }
        if (file.error) {
            // Set before the stop, as ended() reads it to end the run. The stream has not had its
            // "done", so fast-import commits nothing.
            m_failure = QStringLiteral("The upload could not read '%1/%2': %3. Nothing was "
                                       "committed.")
                            .arg(m_job.blogFolder, item.name, qt_error_string(file.error));
            m_process.stop();
            return;
        }
        // What is committed now is what a later look at the file compares with.
        item.size = file.st.st_size;
        // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005. The cast makes the product 64
        // bits wide.
        item.modified = qint64(file.st.st_mtim.tv_sec) * 1000000000 + file.st.st_mtim.tv_nsec;
        // Holds just the files that went into the stream, so confirmAll() does not report a
        // skipped one as done.
        m_imported.append(item);
        // The length is that of the bytes in hand, not the size from the stat: a wrong count would
        // make fast-import read file contents as commands.
        m_process.write("M 100644 inline " + quotedPath(m_prefix + item.name) + "\ndata " +
                        QByteArray::number(file.bytes.size()) + '\n' + file.bytes + '\n');
        m_progress.currentFile = item.name;
        ++m_progress.filesDone;
        m_progress.bytesDone += file.bytes.size();
        Q_EMIT progressChanged(m_progress);
    }
    if (m_fed == m_plan.sends.size() && m_failure.isEmpty() && m_process.isRunning() &&
        m_phase == Phase::Import) {
        QByteArray rest;
        for (const UploadPlan::Item& item : m_plan.deletes) {
            // Left out silently here; confirmAll() adds the note for these lines.
            if (!inGitFolder(m_prefix + item.name))
                rest += "D " + quotedPath(m_prefix + item.name) + '\n';
        }
        // The "done" that --done asks for; closing the input after it lets fast-import finish.
        rest += "\ndone\n";
        m_process.write(rest);
        m_process.closeInput();
        // One past the number of sends, so a later inputTaken enters neither the loop nor this
        // block: with three files, m_fed goes from 3 to 4.
        ++m_fed; // the stream is complete
        m_progress.filesDone += int(m_plan.deletes.size());
        m_progress.removing = !m_plan.deletes.isEmpty();
        Q_EMIT progressChanged(m_progress);
    }
}

void GitUploader::noUpstream() {
    endWith(QStringLiteral("The branch '%1' of the git working copy '%2' has no upstream branch "
                           "to push to. Set one once in a terminal: git push -u origin %1")
                .arg(m_branch, m_job.destination.folder()));
}

// Pushes when the branch is ahead, be it through this run's commit or one left from before.
void GitUploader::push() {
    if (!m_ahead) {
        // The upstream has the branch as it is: every file is there already.
        confirmAll();
        return end();
    }
    m_progress.currentFile.clear();
    Q_EMIT progressChanged(m_progress);
    // Naming the remote ref lets the local branch and its upstream have different names.
    run(Phase::Push,
        {QStringLiteral("-C"), m_top, QStringLiteral("push"), QStringLiteral("--porcelain"),
         QStringLiteral("--"), m_remote, QStringLiteral("HEAD:") + m_remoteRef});
}

// Reports lines as done, so it is called when the upstream is known to hold the commit. A file
// whose state no longer matches what was imported keeps its lines, as its newer contents have not
// gone up.
void GitUploader::confirmAll() {
    for (const UploadPlan::Item& item : m_imported) {
        if (UploadPlan::unchanged(item, m_job.blogFolder))
            Q_EMIT linesDone(item.lines);
        else
            m_kept << QStringLiteral("'%1': it was written again during the upload")
                          .arg(UploadList::shown(item.name));
    }
    for (const UploadPlan::Item& item : m_plan.deletes) {
        if (!inGitFolder(m_prefix + item.name)) {
            Q_EMIT linesDone(item.lines);
            continue;
        }
        for (const QString& line : item.lines)
            m_kept << QStringLiteral("'%1': git keeps its own files in a folder of that name")
                          .arg(UploadList::shown(line));
    }
}

void GitUploader::endWith(const QString& failure) {
    // The first failure stays, since it is the cause and a later one may just follow from it.
    if (m_failure.isEmpty())
        m_failure = failure;
    end();
}

void GitUploader::end() {
    // The end can be reached by more than one way, such as a cancel and the process's own end; the
    // Idle phase lets finished go out once.
    if (m_phase == Phase::Idle)
        return;
    // Idle is set before the signal, so a slot that starts the next run from it does not have its
    // phase overwritten.
    m_phase = Phase::Idle;
    Q_EMIT finished(UploadOutcome::of(m_cancelled, m_failure, m_plan.keptNotes() + m_kept));
}

} // namespace inkwick
