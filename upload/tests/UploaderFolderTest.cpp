// SPDX-License-Identifier: GPL-3.0-or-later
#include "UploadRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace inkwick;
using namespace inkwick::test;

namespace {

// Uploads into a folder of this machine, with a new blog and site folder for each test.
class FolderUpload : public ::testing::Test {
protected:
    // The result of parse() is used unchecked, so the folder must be one it accepts.
    UploadJob job(const QStringList& lines, const QString& folder) {
        UploadJob j;
        j.blogFolder = blog.path();
        j.lines = lines;
        j.destination = *UploadDestination::parse(folder, QString());
        return j;
    }
    // A name that is not in the blog folder gets empty bytes here, so the key is still expected at
    // the destination.
    QMap<QString, QByteArray> blogFiles(const QStringList& names) {
        QMap<QString, QByteArray> files;
        const QMap<QString, QByteArray> all = tree(blog.path());
        for (const QString& name : names)
            files.insert(name, all.value(name));
        return files;
    }

    QTemporaryDir blog;
    QTemporaryDir site;
    Uploader uploader;
};

TEST_F(FolderUpload, SendsExactlyTheListAndRemovesTheDeletedFiles) {
    QStringList lines = makeBlog(blog.path());
    // A leading dash, spaces, both kinds of quotes and letters beyond ASCII: the name must arrive
    // as a file name and not be read as an option.
    const QString odd = QString::fromUtf8("-r it's \"caf\xc3\xa9\" \xce\xb1.htm");
    writeFile(blog.filePath(odd), "odd name");
    writeFile(blog.filePath("pics/x.jpg"), "in a folder");
    // Nothing creates gone.htm in the site folder. Its DELETE line must be reported done all the
    // same, since the file is already absent.
    lines << odd << "pics/x.jpg"
          << "DELETE: 2026_10.php"
          << "DELETE: gone.htm";
    writeFile(site.filePath("2026_10.php"), "old month");
    writeFile(site.filePath("keep.htm"), "not on the list");
    writeFile(site.filePath("index.php"), "stale copy");

    // The run's own temporary files go to a folder of the test's, to be seen gone after.
    QTemporaryDir temp;
    // The old value is kept because the variable belongs to the whole test program. A null value
    // means it was not set, which differs from set but empty, so the two are restored differently.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const UploadRun run = UploadRun::upload(uploader, job(lines, site.path()));
    if (tmpdir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdir);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Done) << run.outcome.message.toStdString();
    EXPECT_TRUE(run.outcome.message.isEmpty());
    EXPECT_TRUE(run.left(lines).isEmpty()) << run.left(lines).join(", ").toStdString();
    // The first seven lines are the five of makeBlog, the odd name and pics/x.jpg; the two DELETE
    // lines follow. Comparing the whole tree also shows that the stale index.php was replaced,
    // 2026_10.php removed and unlisted blog files not sent.
    QMap<QString, QByteArray> expected = blogFiles(QStringList(lines.mid(0, 7)));
    expected.insert("keep.htm", "not on the list");
    EXPECT_EQ(tree(site.path()), expected);
    ASSERT_FALSE(run.progress.isEmpty());
    const UploadProgress& last = run.progress.last();
    // Deletions count as files too: 7 sent and 2 removed make 9.
    EXPECT_EQ(last.filesTotal, 9);
    EXPECT_EQ(last.filesDone, 9);
    EXPECT_EQ(last.bytesDone, last.bytesTotal);
    // The picture alone has 300 * 1024 bytes, so the pages must have been added to the total.
    EXPECT_GT(last.bytesTotal, 300 * 1024);
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

TEST_F(FolderUpload, LinesWithoutAFileStayAndAreNamed) {
    writeFile(blog.filePath("index.php"), "x");
    const QStringList lines = {"index.php", "lost.php"};
    const UploadRun run = UploadRun::upload(uploader, job(lines, site.path()));
    // A line without a file does not fail the run. It stays on the list, and the message tells
    // why.
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Done);
    EXPECT_EQ(run.left(lines), QStringList{"lost.php"});
    EXPECT_TRUE(run.outcome.message.contains("'lost.php': the file is not in the blog folder"))
        << run.outcome.message.toStdString();
}

// Links to a file and a folder outside the blog folder send nothing of them to a local
// folder either, by hard link or by copy into the run's folder; their lines stay, named.
TEST_F(FolderUpload, LinksToOutsideTheBlogFolderSendNothingAndStayNamed) {
    for (const bool hardLinks : {true, false}) {
        SCOPED_TRACE(hardLinks ? "hard links" : "copies");
        QTemporaryDir root;
        QTemporaryDir to;
        const LinkedBlog linked(root.path());
        UploadTools t;
        t.hardLinks = hardLinks;
        Uploader u(t);
        UploadJob j = job(linked.lines(), to.path());
        j.blogFolder = linked.folder;
        const UploadRun run = UploadRun::upload(u, j);

        ASSERT_EQ(run.outcome.result, UploadOutcome::Result::Done) << str(run.outcome.message);
        EXPECT_EQ(tree(to.path()),
                  (QMap<QString, QByteArray>{{"index.php", "<html>index</html>\r\n"},
                                             {"pics/a.jpg", "a picture"}}));
        EXPECT_FALSE(holds(to.path(), linked.secret));
        EXPECT_EQ(run.left(linked.lines()), linked.linked);
        for (const QString& line : linked.linked)
            EXPECT_TRUE(run.outcome.message.contains("'" + line +
                                                     "': is a symbolic link, or lies behind one"))
                << str(line) << " in " << str(run.outcome.message);
        // What the server gets keeps the file's time, so the next run sends nothing again.
        EXPECT_EQ(QFileInfo(to.filePath("index.php")).lastModified(),
                  QFileInfo(linked.folder + "/index.php").lastModified());

        // When the only plain file turns into a link after the plan, no rsync runs and the
        // lines are still named.
        writeFile(linked.folder + "/late.htm", "a page");
        j.lines = linked.linked + QStringList{"late.htm"};
        const UploadRun late = UploadRun::upload(u, j, {}, [&] {
            QFile::remove(linked.folder + "/late.htm");
            QFile::link("../secret.txt", linked.folder + "/late.htm");
        });
        EXPECT_EQ(late.outcome.result, UploadOutcome::Result::Done);
        EXPECT_EQ(late.left(j.lines), j.lines);
        EXPECT_TRUE(late.outcome.message.contains("'late.htm': is a symbolic link"))
            << str(late.outcome.message);
        EXPECT_TRUE(late.progress.isEmpty());
        EXPECT_FALSE(holds(to.path(), linked.secret));
    }
}

// A file that turns into a link while rsync is at work: what goes out is the file as it was
// when the run took it, never what the link points to, and its line stays for the next run.
TEST_F(FolderUpload, AFileSwappedForALinkDuringTheRunSendsNothingOfTheLinksTarget) {
    for (const bool hardLinks : {true, false}) {
        SCOPED_TRACE(hardLinks ? "hard links" : "copies");
        QTemporaryDir root;
        QTemporaryDir to;
        const QByteArray secret = "outside the blog folder";
        writeFile(root.filePath("secret.txt"), secret);
        QStringList lines;
        for (int i = 0; i < 4; ++i) {
            lines << QStringLiteral("big%1.jpg").arg(i);
            writeFile(root.filePath("blog/" + lines.last()), QByteArray(256 * 1024, char('a' + i)));
        }
        const QString last = root.filePath("blog/big3.jpg");
        UploadTools t = tools({}, {"--bwlimit=1024"});
        t.hardLinks = hardLinks;
        Uploader slow(t);
        UploadJob j = job(lines, to.path());
        j.blogFolder = root.filePath("blog");
        bool swapped = false;
        const UploadRun run = UploadRun::upload(slow, j, [&](const UploadRun&) {
            if (!swapped) {
                swapped = true;
                QFile::remove(last);
                QFile::link("../secret.txt", last);
            }
        });
        ASSERT_TRUE(swapped);
        EXPECT_FALSE(holds(to.path(), secret));
        EXPECT_EQ(tree(to.path()).value("big3.jpg"), QByteArray(256 * 1024, 'd'));
        EXPECT_EQ(run.left(lines), QStringList{"big3.jpg"});
        EXPECT_TRUE(
            run.outcome.message.contains("'big3.jpg': it was written again during the upload"))
            << str(run.outcome.message);
    }
}

// rsync keeps a folder that is not empty, says so and still ends with 0: the line stays.
TEST_F(FolderUpload, ADeleteTheReceiverDeclinesStaysOnTheList) {
    writeFile(blog.filePath("index.php"), "x");
    writeFile(site.filePath("old.php"), "old month");
    writeFile(site.filePath("pics/a.jpg"), "a picture");
    const QStringList lines = {"index.php", "DELETE: old.php", "DELETE: pics"};
    const UploadRun run = UploadRun::upload(uploader, job(lines, site.path()));
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Failed);
    EXPECT_EQ(str(run.outcome.message),
              str("The upload to '" + site.path() +
                  "' did not delete 'pics': it is a folder that is not empty there. It stays on "
                  "the list."));
    EXPECT_EQ(run.left(lines), QStringList{"DELETE: pics"});
    EXPECT_FALSE(QFile::exists(site.filePath("old.php")));
    EXPECT_TRUE(QFile::exists(site.filePath("pics/a.jpg")));
}

TEST_F(FolderUpload, MissingFolderIsRefusedNotMade) {
    const QStringList lines = makeBlog(blog.path());
    const QString missing = site.filePath("typo");
    const UploadRun run = UploadRun::upload(uploader, job(lines, missing));
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Failed);
    EXPECT_EQ(str(run.outcome.message),
              str("The upload to '" + missing + "' failed: the folder does not exist."));
    EXPECT_TRUE(run.done.isEmpty());
    // rsync by itself would make a missing last folder, which would turn a mistyped path into a
    // new site.
    EXPECT_FALSE(QFile::exists(missing));

    // rsync may stop without saying why; a look at the destination tells it then.
    UploadTools silent;
    // The program "false" prints nothing and exits with code 1. With the folder missing, the
    // reason must therefore come from looking at the destination; with the folder there, only the
    // exit code is left to report.
    silent.rsync = QStringLiteral("false");
    Uploader quiet(silent);
    EXPECT_EQ(str(UploadRun::upload(quiet, job(lines, missing)).outcome.message),
              str("The upload to '" + missing + "' failed: the folder does not exist."));
    EXPECT_EQ(str(UploadRun::upload(quiet, job(lines, site.path())).outcome.message),
              str("The upload to '" + site.path() + "' failed: rsync ended with code 1."));

    const UploadRun checked = UploadRun::check(uploader, *UploadDestination::parse(missing, {}));
    EXPECT_EQ(checked.outcome.result, UploadOutcome::Result::Failed);
    EXPECT_EQ(str(checked.outcome.message),
              str("The upload folder '" + missing + "' does not exist."));
    EXPECT_EQ(UploadRun::check(uploader, *UploadDestination::parse(site.path(), {})).outcome.result,
              UploadOutcome::Result::Done);
}

// A folder that cannot be written while the object lives: read-only for an ordinary user,
// immutable for root (who may write into any folder whatever its mode).
class Unwritable {
public:
    explicit Unwritable(const QString& folder) : m_folder(folder) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (::geteuid() != 0)
            return;
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (m_fd < 0 || ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) != 0 ||
            (flags |= FS_IMMUTABLE_FL, ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) != 0))
            m_failed = true;
    }
    ~Unwritable() {
        if (m_fd >= 0) {
            int flags = 0;
            ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags);
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
            ::close(m_fd);
        }
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    bool failed() const { return m_failed; }
    static constexpr const char* Skip = "as root a folder is read-only only when immutable, and "
                                        "this file system cannot mark it so";
    static QString reason() {
        return ::geteuid() == 0 ? "Operation not permitted" : "Permission denied";
    }

private:
    QString m_folder;
    int m_fd = -1;
    bool m_failed = false;
};

TEST_F(FolderUpload, ReadOnlyFolderFailsWithItsReasonAndKeepsTheList) {
    const QStringList lines = makeBlog(blog.path());
    UploadRun run;
    {
        const Unwritable locked(site.path());
        if (locked.failed())
            GTEST_SKIP() << Unwritable::Skip;
        run = UploadRun::upload(uploader, job(lines, site.path()));
    }
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Failed);
    EXPECT_EQ(str(run.outcome.message),
              str("The upload to '" + site.path() +
                  "' failed: the files cannot be written there (" + Unwritable::reason() + ")."));
    EXPECT_TRUE(run.done.isEmpty());
    EXPECT_TRUE(tree(site.path()).isEmpty());
}

// What an earlier run left in the work folder cannot be removed: the files still go in place
// and the deletes still go, every line is done, and the message names the folder and why it
// stays. The next run removes it.
TEST_F(FolderUpload, AWorkFolderThatCannotBeRemovedIsNamedAndTheNextRunRemovesIt) {
    QStringList lines = makeBlog(blog.path());
    writeFile(site.filePath("2026_10.php"), "old month");
    lines << "DELETE: 2026_10.php";
    const QString stuck = site.filePath(UploadPlan::workFolder() + "/stuck");
    writeFile(stuck + "/index.php.Xy12Ab", "<html>ind");
    UploadRun run;
    {
        const Unwritable locked(stuck);
        if (locked.failed())
            GTEST_SKIP() << Unwritable::Skip;
        run = UploadRun::upload(uploader, job(lines, site.path()));
    }
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Failed);
    const QString message = run.outcome.message;
    EXPECT_TRUE(message.startsWith("The upload's hidden folder '.inkwick-upload' of unfinished "
                                   "files stays on '" +
                                   site.path() + "' ("))
        << str(message);
    EXPECT_TRUE(message.contains("index.php.Xy12Ab) failed: " + Unwritable::reason()))
        << str(message);
    EXPECT_TRUE(
        message.endsWith("). The pages there are complete, and the next upload removes it."))
        << str(message);
    EXPECT_TRUE(run.left(lines).isEmpty()) << str(run.left(lines).join(", "));
    QMap<QString, QByteArray> expected = blogFiles(lines.mid(0, 5));
    expected.insert(UploadPlan::workFolder() + "/stuck/index.php.Xy12Ab", "<html>ind");
    EXPECT_EQ(listing(tree(site.path())), listing(expected));

    writeFile(blog.filePath("index.php"), "<html>index, again</html>\r\n");
    run = UploadRun::upload(uploader, job({"index.php"}, site.path()));
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Done) << str(run.outcome.message);
    EXPECT_EQ(listing(tree(site.path())), listing(blogFiles(lines.mid(0, 5))));
    EXPECT_TRUE(folders(site.path()).isEmpty()) << str(folders(site.path()).join(", "));
}

// Cancel stops rsync at once. The receiver puts files in place only at the end, so the
// folder is as it was and the list stays whole; the next run finishes the upload.
TEST_F(FolderUpload, CancelKeepsTheListAndTheFolderAsTheyWere) {
    QStringList lines;
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("big%1.jpg").arg(i);
        writeFile(blog.filePath(name), QByteArray(256 * 1024, char('a' + i)));
        lines << name;
    }
    Uploader slow(tools({}, {"--bwlimit=1024"}));
    bool cancelled = false;
    UploadRun run = UploadRun::upload(slow, job(lines, site.path()), [&](const UploadRun& r) {
        if (!cancelled && r.progress.last().filesDone >= 2) {
            cancelled = true;
            slow.cancel();
        }
    });
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Cancelled);
    EXPECT_TRUE(run.done.isEmpty());
    for (const QString& name : tree(site.path()).keys())
        EXPECT_TRUE(name.startsWith('.')) << str(name);

    run = UploadRun::upload(uploader, job(lines, site.path()));
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Done);
    EXPECT_TRUE(run.left(lines).isEmpty());
    EXPECT_EQ(tree(site.path()), blogFiles(lines));
    EXPECT_TRUE(folders(site.path()).isEmpty()) << str(folders(site.path()).join(", "));
}

// The three rsync processes of a local upload killed part-way through a page, the receiver
// first: the folder is as it was, and the next run leaves exactly the blog's files there.
TEST_F(FolderUpload, AnUploadKilledMidPageAndRunAgainLeavesExactlyTheBlogsFiles) {
    const SlowBlog slowBlog(blog.path());
    writeFile(site.filePath("index.php"), "the page as it was");
    Uploader slow(tools({}, {"--bwlimit=256"}));
    uploadKilledAndRunAgain(slow, uploader, job(slowBlog.lines, site.path()), site.path(),
                            slowBlog);
}

} // namespace
