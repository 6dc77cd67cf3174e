// SPDX-License-Identifier: GPL-3.0-or-later
#include "RcloneServer.h"
#include "UploadRun.h"

#include "upload/RcloneUploader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace inkwick;
using namespace inkwick::test;

namespace {

// Checks uploads through rclone against live WebDAV, SFTP and S3 servers, after one test of the
// sending order that needs no server. Each parameterised test gets a server and a blog folder of
// its own from the fixture, fills the folder, runs an Uploader through UploadRun and compares
// three accounts of the result: the lines still left on the list, the files on the server's disk
// and the arrivals in its log. The rule behind them is that a line leaves the list only once its
// file is confirmed on the server.
UploadDestination rcloneDestination(const QString& target) {
    QString error;
    const auto d = UploadDestination::parse("rclone: " + target, {}, &error);
    EXPECT_TRUE(d) << str(error);
    // After a failed parse the expectation above has already failed the test; the default
    // destination merely lets the function return.
    return d.value_or(UploadDestination());
}

// Names that a shell, an option parser or rclone's own filters would change.
const QStringList Hostile = {
    QString::fromUtf8("-e it's \"$(touch x)\" caf\xc3\xa9 \xce\xb1\xce\xb2.jpg"), "--dry-run",
    " lead and trail .htm ", "#not a comment.css", "pics/-n *?[a].jpg"};

UploadJob job(const QString& blog, const QStringList& lines, const QString& target) {
    UploadJob j{blog, lines, rcloneDestination(target)};
    j.indexPage = "index.php";
    return j;
}

// The groups are sent in rising order: 0 for pictures, styles and other files, 1 for pages, 2 for
// the index page, 3 for the feed. Only an index page at the top of the blog is in group 2, so
// "sub/index.php" is an ordinary page, and sitemap.xml goes with the pages although rss.xml does
// not.
TEST(RcloneSendOrder, PicturesAndStylesThenPagesThenTheIndexThenTheFeed) {
    const struct {
        const char* name;
        const char* index;
        int group;
    } cases[] = {
        {"20261217a.jpg", "index.php", 0}, {"blog.css", "index.php", 0},
        {"pics/x.png", "index.php", 0},    {"notes.txt", "index.php", 0},
        {"2026_11.php", "index.php", 1},   {"about.htm", "index.php", 1},
        {"sub/index.php", "index.php", 1}, {"sitemap.xml", "index.php", 1},
        {"2026_11.asp", "index.asp", 1},   {"index.php", "index.php", 2},
        {"index.asp", "index.asp", 2},     {"index.php", "", 2},
        {"rss.xml", "index.php", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RcloneUploader::sendGroup(c.name, c.index), c.group) << c.name;
}

class RcloneUpload : public ::testing::TestWithParam<RcloneServer::Kind> {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so the tests can take a running
        // server for granted.
        if (!server.problem().isEmpty())
            GTEST_SKIP() << str(server.problem());
    }
    // A name that is not in the blog folder is entered with empty bytes and not dropped, so that
    // it shows as a difference when compared with the server's files.
    QMap<QString, QByteArray> blogFiles(const QStringList& names) const {
        QMap<QString, QByteArray> files;
        const QMap<QString, QByteArray> all = tree(blog.path());
        for (const QString& name : names)
            files.insert(name, all.value(name));
        return files;
    }

    // Built anew for each test, so no files, log lines or stopped servers carry over from one test
    // to the next.
    RcloneServer server{GetParam()};
    QTemporaryDir blog;
};

// The tree arrives byte for byte under its own names, in the order that never shows a page
// before its pictures (the feed last), DELETE lines remove their files, and a second run
// with nothing new confirms every file without sending it again.
TEST_P(RcloneUpload, TheTreeArrivesInOrderAndDeleteLinesRemove) {
    QStringList lines = makeBlog(blog.path());
    for (const QString& name : Hostile)
        writeFile(blog.filePath(name), name.toUtf8() + " file");
    lines << Hostile;
    // This name is expected to stay on the list: it is taken out of the files that should arrive,
    // while the run as a whole still ends as done.
    const QString newline = "two\nlines.htm";
    writeFile(blog.filePath(newline), "a name with a line break");
    lines << newline;
    server.put("www/blog/2026_10.php", "old month");
    server.put("www/blog/-rf", "named like an option");
    server.put("www/blog/keep.htm", "not on the list");
    // Also in the blog, so the upload has to replace these bytes.
    server.put("www/blog/index.php", "stale copy");
    // Taken after the puts, which the server logs like any other arrival.
    const int before = server.arrivals().size();
    // The first two exist on the server. The third does not, and deleting it must still count as
    // done.
    lines << "DELETE: 2026_10.php"
          << "DELETE: -rf"
          << "DELETE: gone.htm";

    Uploader uploader;
    const UploadRun run =
        UploadRun::upload(uploader, job(blog.path(), lines, server.target("www/blog")));
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.outcome.result, UploadOutcome::Result::Done) << str(run.outcome.message);
    // Everything else has left the list, the DELETE line for the missing gone.htm included.
    EXPECT_EQ(run.left(lines), QStringList{newline});
    QStringList sent = lines;
    sent.removeIf([&](const QString& l) { return l.startsWith("DELETE: ") || l == newline; });
    QMap<QString, QByteArray> expected = blogFiles(sent);
    // A file that is on the server but not on the list must survive the upload. The two deleted
    // files are not expected, so either of them would make the listings differ.
    expected.insert("keep.htm", "not on the list");
    EXPECT_EQ(listing(server.files("www/blog")), listing(expected));
    // A file named x would mean that a shell had run the "$(touch x)" in the first hostile name.
    EXPECT_FALSE(QFile::exists(blog.filePath("x")));
    // The three are the DELETE lines, which count as progress like files that are sent.
    EXPECT_EQ(run.progress.last().filesDone, sent.size() + 3);

    // The server's own log: every picture and style sheet before the first page, the index
    // page after the other pages, the feed last.
    QStringList arrivals = server.arrivals().mid(before);
    // The group is judged by the name within the blog. With the folder left on,
    // "www/blog/index.php" would pass for a page in a subfolder.
    for (QString& name : arrivals)
        name.remove(0, QStringLiteral("www/blog/").size());
    // One arrival for each file, so nothing was sent twice. Stopping here on a mismatch also keeps
    // last() below from being called on an empty list.
    ASSERT_EQ(arrivals.size(), sent.size()) << str(arrivals.join(", "));
    int last = 0;
    for (const QString& name : arrivals) {
        const int group = RcloneUploader::sendGroup(name, "index.php");
        // The group may stay or rise but not fall: 0, 0, 1, 2, 3 passes, while 0, 1, 0 fails at
        // the last file.
        EXPECT_GE(group, last) << str(arrivals.join(", "));
        last = group;
    }
    EXPECT_EQ(arrivals.last(), "rss.xml");

    const UploadRun again =
        UploadRun::upload(uploader, job(blog.path(), sent, server.target("www/blog")));
    EXPECT_EQ(again.outcome.result, UploadOutcome::Result::Done) << str(again.outcome.message);
    EXPECT_TRUE(again.left(sent).isEmpty()) << str(again.left(sent).join(", "));
    // The second run confirmed each line, yet the server's log shows no further file.
    EXPECT_EQ(server.arrivals().size(), before + arrivals.size());

    EXPECT_EQ(
        UploadRun::check(uploader, rcloneDestination(server.target("www/blog"))).outcome.result,
        UploadOutcome::Result::Done);
}

// A blog folder from elsewhere: nothing behind a link reaches the server.
TEST_P(RcloneUpload, LinksOutOfTheBlogFolderSendNothing) {
    QTemporaryDir root;
    const LinkedBlog linked(root.path());
    Uploader uploader;
    const UploadRun run =
        UploadRun::upload(uploader, job(linked.folder, linked.lines(), server.target("blog")));
    ASSERT_EQ(run.outcome.result, UploadOutcome::Result::Done) << str(run.outcome.message);
    // The run counts as done although the linked lines stay on the list.
    EXPECT_EQ(run.left(linked.lines()), linked.linked);
    EXPECT_EQ(listing(server.files("blog")),
              listing({{"index.php", "<html>index</html>\r\n"}, {"pics/a.jpg", "a picture"}}));
    // Looks from the server's root and not just in "blog", in case the bytes landed elsewhere.
    EXPECT_FALSE(holds(server.root(), linked.secret));
}

// The server goes down part-way, once the pictures are there: only files confirmed there
// left the list, no page went up without its pictures, and a retry once the server is back
// completes the upload.
TEST_P(RcloneUpload, ServerStoppedMidRunKeepsEveryUnconfirmedLine) {
    QStringList lines;
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("pics/p%1.jpg").arg(i);
        // Each picture is 96 KiB of a letter of its own, "a" to "f", so a cut or mixed-up file
        // differs from its source.
        writeFile(blog.filePath(name), QByteArray(96 * 1024, char('a' + i)));
        lines << name;
    }
    writeFile(blog.filePath("2026_12.php"), "December");
    writeFile(blog.filePath("rss.xml"), "<rss/>");
    lines << "2026_12.php"
          << "rss.xml";
    Uploader uploader;
    bool stopped = false;
    const UploadRun run = UploadRun::upload(
        uploader, job(blog.path(), lines, server.target("blog")), [&](const UploadRun& r) {
            // Stops the server from inside the run, at the first report that has a confirmed line;
            // the flag keeps later reports from doing it again.
            if (!stopped && !r.done.isEmpty()) {
                stopped = true;
                server.stop();
            }
        });
    // Without this the checks below could pass or fail for reasons that have nothing to do with a
    // lost server.
    ASSERT_TRUE(stopped);
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Failed);
    EXPECT_TRUE(run.outcome.message.contains("could not be reached or the connection was lost"))
        << str(run.outcome.message);
    EXPECT_FALSE(run.left(lines).isEmpty());
    const QMap<QString, QByteArray> arrived = server.files("blog");
    // A confirmed line must have its whole file on the disk, which can be read although the server
    // is down.
    for (const QString& line : run.done)
        EXPECT_EQ(arrived.value(line), blogFiles({line}).first()) << str(line);
    // The feed and the page belong to later groups than the pictures, so neither may be there yet.
    EXPECT_FALSE(arrived.contains("rss.xml"));
    EXPECT_FALSE(arrived.contains("2026_12.php"));

    // Comes back on the same port with the same files, so the same target still holds.
    server.start();
    ASSERT_TRUE(server.problem().isEmpty()) << str(server.problem());
    const UploadRun again =
        UploadRun::upload(uploader, job(blog.path(), run.left(lines), server.target("blog")));
    EXPECT_EQ(again.outcome.result, UploadOutcome::Result::Done) << str(again.outcome.message);
    EXPECT_TRUE(again.left(run.left(lines)).isEmpty());
    // Compared with the full list and not just the retried lines, so the files of the first run
    // must still be there too.
    EXPECT_EQ(listing(server.files("blog")), listing(blogFiles(lines)));
}

// Cancel as the first file arrives: no line leaves the list unconfirmed.
TEST_P(RcloneUpload, ACancelledRunKeepsEveryUnconfirmedLine) {
    const QStringList lines = makeBlog(blog.path());
    Uploader uploader;
    const UploadRun run = UploadRun::upload(
        uploader, job(blog.path(), lines, server.target("blog")), [&](const UploadRun& r) {
            // Cancels from within the first progress report, while the run is still going on;
            // later reports do not cancel again.
            if (r.progress.size() == 1)
                uploader.cancel();
        });
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Cancelled) << str(run.outcome.message);
    EXPECT_TRUE(run.done.isEmpty()) << str(run.done.join(", "));
    EXPECT_FALSE(uploader.isRunning());
}

// What goes wrong before a file is sent is named in plain words, and the list stays whole.
TEST_P(RcloneUpload, RefusalsAreNamedAndKeepTheList) {
    const QStringList lines = makeBlog(blog.path());
    const struct {
        const char* what;
        // Changes the tools before the Uploader is built from them.
        std::function<void(UploadTools&)> arrange;
        QString target;
        const char* message;
    } cases[] = {
        {"no such remote", [](UploadTools&) {}, "nosuch:blog",
         "your rclone configuration has no remote named 'nosuch'"},
        {"no rclone", [](UploadTools& t) { t.rclone = "/nonexistent/rclone"; },
         server.target("blog"), "Install the Debian package rclone"},
    };
    for (const auto& c : cases) {
        UploadTools t;
        c.arrange(t);
        Uploader uploader(t);
        // Checking the destination and uploading to it must both fail with the same words.
        for (const bool checking : {false, true}) {
            const UploadRun run =
                checking ? UploadRun::check(uploader, rcloneDestination(c.target))
                         : UploadRun::upload(uploader, job(blog.path(), lines, c.target));
            EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Failed) << c.what;
            EXPECT_TRUE(run.outcome.message.contains(c.message))
                << c.what << ": " << str(run.outcome.message);
            EXPECT_TRUE(run.done.isEmpty()) << c.what;
        }
    }
    // Only the SFTP server has a list of keys, so only there can a login be refused for a strange
    // one.
    if (GetParam() == RcloneServer::Kind::Sftp) {
        qputenv("RCLONE_CONFIG", server.configWithStrangerKey().toLocal8Bit());
        Uploader uploader;
        const UploadRun run =
            UploadRun::upload(uploader, job(blog.path(), lines, server.target("blog")));
        EXPECT_TRUE(run.outcome.message.contains("the server refused the login"))
            << str(run.outcome.message);
        EXPECT_TRUE(run.done.isEmpty());
        // Back to the accepted key, so that the last part fails for the stopped server and not for
        // the login.
        qputenv("RCLONE_CONFIG", server.config().toLocal8Bit());
    }
    server.stop();
    Uploader uploader;
    const UploadRun down =
        UploadRun::upload(uploader, job(blog.path(), lines, server.target("blog")));
    EXPECT_TRUE(down.outcome.message.contains("could not be reached")) << str(down.outcome.message);
    EXPECT_TRUE(down.done.isEmpty());
    // Covers the whole test: none of the refused uploads before the stop left a file in the folder
    // either.
    EXPECT_TRUE(server.files("blog").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Servers, RcloneUpload,
                         ::testing::Values(RcloneServer::Kind::WebDav, RcloneServer::Kind::Sftp,
                                           RcloneServer::Kind::S3),
                         [](const auto& info) {
                             // Becomes the end of the test's name, as in
                             // "Servers/RcloneUpload.LinksOutOfTheBlogFolderSendNothing/Sftp".
                             return info.param == RcloneServer::Kind::WebDav ? "WebDav"
                                    : info.param == RcloneServer::Kind::Sftp ? "Sftp"
                                                                             : "S3";
                         });

} // namespace
