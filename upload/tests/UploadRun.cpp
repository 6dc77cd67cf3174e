// SPDX-License-Identifier: GPL-3.0-or-later
#include "UploadRun.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace inkwick::test {

namespace {

// Turns the uploader's signals into one result by running a local event loop until finished
// arrives. The signals are connected before begin() is called, so those sent from within it are
// recorded too. When begin() returns false the loop is not entered.
UploadRun wait(Uploader& uploader, const std::function<bool()>& begin,
               const std::function<void(const UploadRun&)>& onProgress,
               const std::function<void()>& afterStart = {}) {
    UploadRun run;
    QEventLoop loop;
    const auto c1 = QObject::connect(&uploader, &Uploader::linesDone,
                                     [&](const QStringList& lines) { run.done << lines; });
    const auto c2 =
        QObject::connect(&uploader, &Uploader::progressChanged, [&](const UploadProgress& p) {
            // The new value is stored before the callback runs, so onProgress finds it last in
            // run.progress. The callback runs inside the signal, which lets a test act at exactly
            // this point of the upload.
            run.progress << p;
            if (onProgress)
                onProgress(run);
        });
    const auto c3 = QObject::connect(&uploader, &Uploader::finished, [&](const UploadOutcome& o) {
        run.outcome = o;
        run.finished = true;
        loop.quit();
    });
    if (begin()) {
        if (afterStart)
            afterStart();
        // Two minutes at most. After a timeout run.finished has not been set by the signal, so
        // callers check it before they trust the outcome. The timer belongs to the loop and goes
        // with it.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        // The upload may have finished during begin() or afterStart(). A quit() before exec() has
        // no effect, so entering the loop then would wait for the timeout.
        if (!run.finished)
            loop.exec();
    }
    // The lambdas refer to locals of this call, while the uploader lives on and may be used for
    // another run.
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    QObject::disconnect(c3);
    return run;
}

// A file that cannot be opened reads as empty; gone() and descendants() rely on that for a process
// that has ended.
QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The name and state fields of /proc/PID/stat; the name may hold spaces, so it ends at the
// last ')'.
QByteArray procName(const QByteArray& stat) {
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    return open < 0 || close < open ? QByteArray() : stat.mid(open + 1, close - open - 1);
}
// Skips the ')' and the space after it: "12 (a b) S 1" gives "S" and "1", so field 0 is the state
// and field 1 the parent. Empty input gives fewer than two fields.
QList<QByteArray> procFields(const QByteArray& stat) {
    return stat.mid(stat.lastIndexOf(')') + 2).split(' '); // state ppid ...
}

bool gone(pid_t pid) {
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    // A zombie has ended and only waits for its parent to collect it, so waiting for its entry to
    // disappear could depend on that parent.
    return stat.isEmpty() || procFields(stat).value(0) == "Z";
}

bool inWorkFolder(const QString& path) {
    // Whole path components are compared, so a name that merely begins like the work folder does
    // not match.
    return path.split('/').contains(UploadPlan::workFolder());
}

} // namespace

UploadRun UploadRun::upload(Uploader& uploader, const UploadJob& job,
                            const std::function<void(const UploadRun&)>& onProgress,
                            const std::function<void()>& afterStart) {
    return wait(
        uploader, [&] { return uploader.start(job); }, onProgress, afterStart);
}

UploadRun UploadRun::check(Uploader& uploader, const UploadDestination& destination) {
    return wait(uploader, [&] { return uploader.check(destination); }, {});
}

// Lines that linesDone has not reported, in the order given.
QStringList UploadRun::left(const QStringList& lines) const {
    QStringList rest;
    for (const QString& line : lines) {
        if (!done.contains(line))
            rest << line;
    }
    return rest;
}

UploadTools tools(const QStringList& sshOptions, const QStringList& rsyncOptions) {
    UploadTools t;
    t.sshOptions = sshOptions;
    t.rsyncOptions = rsyncOptions;
    return t;
}

// Maps paths relative to the folder to file contents. Hidden entries are included because the work
// folder's name starts with a dot. A file that vanishes before it can be opened, as may happen
// during an upload, is left out.
QMap<QString, QByteArray> tree(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path), f.readAll());
    }
    return files;
}

// QMap iterates in key order, so equal trees give equal texts, and a failed comparison prints
// names, sizes and short hashes instead of raw contents.
std::string listing(const QMap<QString, QByteArray>& files) {
    QString text;
    for (auto [name, bytes] : files.asKeyValueRange())
        text +=
            QStringLiteral("%1 (%2 bytes, %3)\n")
                .arg(name)
                .arg(bytes.size())
                .arg(QString::fromLatin1(
                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(12)));
    return text.toStdString();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QStringList makeBlog(const QString& folder) {
    writeFile(folder + "/index.php", "<html>index</html>\r\n");
    writeFile(folder + "/2026_11.php", "<html>November</html>\r\n");
    writeFile(folder + "/rss.xml", "<rss/>\r\n");
    writeFile(folder + "/blog.css", "body{}\r\n");
    QByteArray picture(300 * 1024, '\0');
    // A repeatable pattern, the same in each run: the values start 0, 138, 25 and repeat after 251
    // bytes.
    for (qsizetype i = 0; i < picture.size(); ++i)
        picture[i] = char((i * 7919) % 251);
    writeFile(folder + "/20261217a.jpg", picture);
    // Files of the blog folder that are not on the list must stay at home.
    writeFile(folder + "/~index.php", "template");
    writeFile(folder + "/temp.htm", "preview");
    return {"index.php", "2026_11.php", "rss.xml", "blog.css", "20261217a.jpg"};
}

LinkedBlog::LinkedBlog(const QString& root)
    : folder(root + "/blog"), secret("outside the blog folder") {
    // Both outside files contain the text of secret, so one search for it finds either of them.
    writeFile(root + "/secret.txt", secret + " (secret.txt)");
    writeFile(root + "/private/key.htm", secret + " (key.htm)");
    writeFile(folder + "/index.php", "<html>index</html>\r\n");
    writeFile(folder + "/pics/a.jpg", "a picture");
    // A relative link target counts from the folder of the link, so this one leads to root +
    // "/secret.txt".
    QFile::link("../secret.txt", folder + "/notes.htm");
    QFile::link(root + "/private", folder + "/private");
    QFile::link("index.php", folder + "/same.php");
    plain = {"index.php", "pics/a.jpg"};
    linked = {"notes.htm", "private/key.htm", "private", "same.php"};
}

bool holds(const QString& folder, const QByteArray& bytes) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(bytes))
            return true;
    }
    return false;
}

QStringList folders(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Goes through /proc level by level, so parents come before their children and pid itself is not
// in the list. A process whose own parent has ended hangs under another one and is not found.
QList<pid_t> descendants(pid_t pid) {
    QList<pid_t> found;
    QList<pid_t> parents{pid};
    while (!parents.isEmpty()) {
        const pid_t parent = parents.takeFirst();
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool ok = false;
            const pid_t child = entry.toInt(&ok);
            if (!ok)
                continue;
            const QList<QByteArray> fields =
                procFields(readAll(QStringLiteral("/proc/%1/stat").arg(child)));
            // A process can end between the folder listing and the read, which leaves too few
            // fields.
            if (fields.size() > 1 && fields[1].toInt() == parent) {
                found << child;
                parents << child;
            }
        }
    }
    return found;
}

void killUploadProcesses() {
    QList<pid_t> killed;
    // The list is taken before the first kill, since killing a parent moves its children elsewhere
    // in the process tree. Walking it backwards reaches children before their parents.
    const QList<pid_t> all = descendants(::getpid());
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        const QByteArray name = procName(readAll(QStringLiteral("/proc/%1/stat").arg(*it)));
        if ((name == "rsync" || name == "ssh") && ::kill(*it, SIGKILL) == 0)
            killed << *it;
    }
    // A killed process may take a moment to go; nothing is looked at before it has.
    const QDeadlineTimer deadline(60000);
    // The deadline is shared by all the killed processes, not granted to each.
    for (const pid_t pid : killed) {
        while (!gone(pid) && !deadline.hasExpired())
            QThread::msleep(10);
        EXPECT_TRUE(gone(pid)) << "process " << pid << " did not end";
    }
}

SlowBlog::SlowBlog(const QString& folder) {
    lines = makeBlog(folder);
    writeFile(folder + "/archive/2025_01.php", firstPage);
    lastPage = QByteArray(2 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < lastPage.size(); ++i)
        lastPage[i] = char('a' + (i * 31) % 26);
    writeFile(folder + "/archive/2025_02.php", lastPage);
    lines << "archive/2025_01.php"
          << "archive/2025_02.php";
}

// Looks at contents, not names. The first 65536 bytes of the last page count as a part, the full
// 2097152 do not, and an empty file is ruled out because every text starts with an empty one.
bool SlowBlog::caught(const QString& site) const {
    // Wherever the receiver keeps them: a part of the last page, and the first page complete
    // but not yet in its place.
    bool part = false;
    bool waiting = false;
    const QMap<QString, QByteArray> files = tree(site);
    for (auto [name, bytes] : files.asKeyValueRange()) {
        part = part ||
               (!bytes.isEmpty() && bytes.size() < lastPage.size() && lastPage.startsWith(bytes));
        waiting = waiting || (name != "archive/2025_01.php" && bytes == firstPage);
    }
    return part && waiting;
}

// A failed ASSERT returns from this function only; the calling test goes on.
void uploadKilledAndRunAgain(Uploader& slow, Uploader& fast, const UploadJob& job,
                             const QString& site, const SlowBlog& blog) {
    QMap<QString, QByteArray> before = tree(site);
    bool killed = false;
    const UploadRun run = UploadRun::upload(slow, job, [&](const UploadRun&) {
        // Looked at on each progress signal until both conditions hold, then killed once.
        if (!killed && blog.caught(site)) {
            killed = true;
            killUploadProcesses();
        }
    });
    ASSERT_TRUE(killed) << "the upload ended before it could be caught part-way";
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Failed) << str(run.outcome.message);
    EXPECT_TRUE(run.done.isEmpty()) << str(run.done.join(", "));
    // Nothing of the run's own stands beside the pages, and no page has changed yet.
    QMap<QString, QByteArray> visible = tree(site);
    QStringList waiting;
    // keys() returns a copy, so removing entries inside the loop is fine.
    for (const QString& name : visible.keys()) {
        if (inWorkFolder(name)) {
            waiting << name;
            visible.remove(name);
        }
    }
    EXPECT_EQ(listing(visible), listing(before));
    EXPECT_FALSE(waiting.isEmpty()) << "nothing of what arrived waits on the server";
    // A web server running as another user cannot read a page that is still arriving.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::ExeOther;
    for (const QString& work : folders(site)) {
        if (work.endsWith(UploadPlan::workFolder())) {
            // Only the masked bits count: mode 0700 passes, 0750 does not.
            EXPECT_EQ(QFileInfo(site + "/" + work).permissions() & others, 0) << str(work);
        }
    }

    const UploadRun again = UploadRun::upload(fast, job);
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.outcome.result, UploadOutcome::Result::Done) << str(again.outcome.message);
    EXPECT_TRUE(again.left(job.lines).isEmpty()) << str(again.left(job.lines).join(", "));
    // The site must end up with exactly the listed files, so job.lines may hold only names to
    // send, and the site beforehand no file that is not listed.
    QMap<QString, QByteArray> expected;
    const QMap<QString, QByteArray> home = tree(job.blogFolder);
    for (const QString& line : job.lines)
        expected.insert(line, home.value(line));
    EXPECT_EQ(listing(tree(site)), listing(expected));
    // The work folder must be gone as well, leaving the one folder the pages need.
    EXPECT_EQ(folders(site), QStringList{"archive"}) << str(folders(site).join(", "));
}

} // namespace inkwick::test
