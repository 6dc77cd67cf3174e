// SPDX-License-Identifier: GPL-3.0-or-later
#include "SshServer.h"
#include "UploadRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace inkwick;
using namespace inkwick::test;

namespace {

// Real uploads over ssh to a private sshd on loopback; the remote folder is a folder of
// this machine, so the test reads what arrived.
class SshUpload : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so a machine where the server cannot start
    // skips these tests instead of failing them.
    void SetUp() override {
        if (!server.problem().isEmpty())
            GTEST_SKIP() << server.problem().toStdString();
        remote = server.folder() + "/www/blog";
        QDir().mkpath(remote);
    }

    UploadDestination destination(const QString& folder) const {
        return *UploadDestination::parse(server.user() + "@127.0.0.1:" + folder,
                                         QString::number(server.port()));
    }
    UploadJob job(const QStringList& lines) const {
        return {blog.path(), lines, destination(remote)};
    }
    // As in the folder tests, a name without a blog file yields empty bytes rather than being
    // dropped.
    QMap<QString, QByteArray> blogFiles(const QStringList& names) const {
        QMap<QString, QByteArray> files;
        const QMap<QString, QByteArray> all = tree(blog.path());
        for (const QString& name : names)
            files.insert(name, all.value(name));
        return files;
    }

    SshServer server;
    QTemporaryDir blog;
    QString remote;
};

TEST_F(SshUpload, SendsTheListByteForByteAndRemovesTheDeletedFiles) {
    QStringList lines = makeBlog(blog.path());
    // Spaces, quotes, a leading dash, a shell word and letters beyond ASCII.
    const QString odd =
        QString::fromUtf8("-e it's \"$(touch x)\" caf\xc3\xa9 \xce\xb1\xce\xb2.htm");
    writeFile(blog.filePath(odd), "odd name");
    writeFile(blog.filePath("pics/x.jpg"), "in a folder");
    lines << odd << "pics/x.jpg"
          << "DELETE: 2026_10.php"
          << "DELETE: -rf"
          << "DELETE: gone.htm";
    // Two of the three files to delete exist. "-rf" would be taken for options if it reached a
    // remove command bare, and gone.htm is absent from the start yet its line must still be
    // reported done.
    writeFile(remote + "/2026_10.php", "old month");
    writeFile(remote + "/-rf", "named like an option");
    writeFile(remote + "/keep.htm", "not on the list");
    writeFile(remote + "/index.php", "stale copy");

    Uploader uploader(tools(server.clientOptions()));
    const UploadRun run = UploadRun::upload(uploader, job(lines));

    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.outcome.result, UploadOutcome::Result::Done) << run.outcome.message.toStdString();
    EXPECT_TRUE(run.left(lines).isEmpty()) << run.left(lines).join(", ").toStdString();
    // The first seven lines name files to send; the three DELETE lines after them must leave
    // nothing behind.
    QMap<QString, QByteArray> expected = blogFiles(lines.mid(0, 7));
    expected.insert("keep.htm", "not on the list");
    EXPECT_EQ(tree(remote), expected);
    // A shell that expanded the $(touch x) in the odd name would make a file x. The home folder is
    // checked as well because a remote login starts there.
    EXPECT_FALSE(QFile::exists(server.folder() + "/x"));
    EXPECT_FALSE(QFile::exists(QDir::homePath() + "/x"));
    // 7 files sent and 3 deletions make 10.
    EXPECT_EQ(run.progress.last().filesDone, 10);
    EXPECT_EQ(run.progress.last().bytesDone, run.progress.last().bytesTotal);

    // Once more with nothing changed: every file is confirmed without being sent again.
    const UploadRun again = UploadRun::upload(uploader, job(lines.mid(0, 7)));
    EXPECT_EQ(again.outcome.result, UploadOutcome::Result::Done);
    // Both lists are sorted because the order of the reports is not part of the check. A line
    // reported twice or left out would still make them differ.
    QStringList confirmed = again.done;
    confirmed.sort();
    QStringList sent = lines.mid(0, 7);
    sent.sort();
    EXPECT_EQ(confirmed, sent);
}

// A blog folder from elsewhere with links to a file and a folder outside it: nothing of
// those files reaches the server, their lines stay and the message names each with its
// reason, and the plain files are sent. A file that becomes a link after the plan was made
// (while ssh reads its configuration) is caught as well.
TEST_F(SshUpload, LinksToOutsideTheBlogFolderSendNothingAndStayNamed) {
    QTemporaryDir root;
    const LinkedBlog linked(root.path());
    writeFile(linked.folder + "/late.htm", "a page");
    const QStringList lines = linked.lines() << "late.htm";
    Uploader uploader(tools(server.clientOptions()));
    const UploadRun run =
        UploadRun::upload(uploader, {linked.folder, lines, destination(remote)}, {}, [&] {
            QFile::remove(linked.folder + "/late.htm");
            QFile::link("../secret.txt", linked.folder + "/late.htm");
        });

    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.outcome.result, UploadOutcome::Result::Done) << str(run.outcome.message);
    EXPECT_EQ(tree(remote), (QMap<QString, QByteArray>{{"index.php", "<html>index</html>\r\n"},
                                                       {"pics/a.jpg", "a picture"}}));
    EXPECT_FALSE(holds(server.folder(), linked.secret));
    EXPECT_EQ(run.left(lines), linked.linked + QStringList{"late.htm"});
    const QString message = run.outcome.message;
    EXPECT_TRUE(message.startsWith("These lines stay on the list:")) << str(message);
    for (const QString& line : run.left(lines))
        EXPECT_TRUE(message.contains("'" + line + "': is a symbolic link, or lies behind one"))
            << str(line) << " in " << str(message);
}

TEST_F(SshUpload, RefusedHostsAndLoginsLeaveTheListWhole) {
    const QStringList lines = makeBlog(blog.path());
    const QString unknown = server.folder() + "/empty_known_hosts";
    // With this setting ssh would accept an unknown host key without asking, so the second case
    // passes only if the uploader's own options win over the configuration file.
    const QString config = server.clientConfig("no_check", "Host *\n  StrictHostKeyChecking no\n");
    const struct {
        const char* what;
        QStringList options;
        const char* message;
    } cases[] = {
        {"unknown host key", server.clientOptions(unknown, server.userKey()),
         "the host key of '127.0.0.1' is not known on this computer"},
        // A configuration that switches checking off is overruled.
        {"unknown host key, checking off in the config",
         QStringList{"-F", config, "-o", "UserKnownHostsFile=" + unknown, "-o",
                     "GlobalKnownHostsFile=/dev/null", "-o", "IdentitiesOnly=yes", "-o",
                     "IdentityAgent=none", "-i", server.userKey()},
         "the host key of '127.0.0.1' is not known on this computer"},
        {"changed host key",
         server.clientOptions(server.knownHostsWithWrongKey(), server.userKey()),
         "the host key of '127.0.0.1' has changed since it was accepted"},
        {"wrong key", server.clientOptions(server.knownHosts(), server.makeKey("stranger")),
         "the server refused the login ("},
    };
    // Each case needs its own uploader, as the ssh options are handed over when it is made. The
    // remote folder is shared, so it must still be empty after each case.
    for (const auto& c : cases) {
        Uploader uploader(tools(c.options));
        const UploadRun run = UploadRun::upload(uploader, job(lines));
        EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Failed) << c.what;
        EXPECT_TRUE(run.outcome.message.startsWith("The upload to '127.0.0.1' failed: ")) << c.what;
        // Only a part is compared: the login message goes on in brackets after the text given in
        // the table.
        EXPECT_TRUE(run.outcome.message.contains(c.message))
            << c.what << ": " << run.outcome.message.toStdString();
        EXPECT_TRUE(run.done.isEmpty()) << c.what;
        EXPECT_TRUE(tree(remote).isEmpty()) << c.what;
    }
}

TEST_F(SshUpload, MissingRemoteFolderAndClosedPortAreNamed) {
    const QStringList lines = makeBlog(blog.path());
    Uploader uploader(tools(server.clientOptions()));
    const QString missing = server.folder() + "/nothere";
    UploadJob j = job(lines);
    // Only the destination changes; the blog folder and the lines stay those of a good job, so the
    // missing folder is the one cause of failure.
    j.destination = destination(missing);
    UploadRun run = UploadRun::upload(uploader, j);
    EXPECT_EQ(str(run.outcome.message), str("The upload to '127.0.0.1' failed: the folder '" +
                                            missing + "' does not exist on '127.0.0.1'."));
    // The upload must not make the folder, as rsync alone would do for a missing last level.
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_TRUE(run.done.isEmpty());

    // The quick test that Options makes finds the same, and passes a good destination.
    run = UploadRun::check(uploader, destination(missing));
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Failed);
    EXPECT_TRUE(run.outcome.message.contains("does not exist on '127.0.0.1'"))
        << run.outcome.message.toStdString();
    EXPECT_EQ(UploadRun::check(uploader, destination(remote)).outcome.result,
              UploadOutcome::Result::Done);

    // Last in this test, because the checks above need a running server. The job below still takes
    // its port from server.port() after the stop.
    server.stop();
    run = UploadRun::upload(uploader, job(lines));
    // The expected text ends before the port number, which comes from the server.
    EXPECT_TRUE(run.outcome.message.startsWith(
        "The upload to '127.0.0.1' failed: the server could not be reached (ssh: connect to host "
        "127.0.0.1 port"))
        << run.outcome.message.toStdString();
}

// The server goes down part-way: the files wait to be put in place together at the end, so
// the site is as it was and the whole list stays; the next run finishes the upload.
TEST_F(SshUpload, ServerStoppedMidRunLeavesTheUnsentLinesAndTheSiteAsItWas) {
    QStringList lines;
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("page%1.php").arg(i);
        writeFile(blog.filePath(name), QByteArray(128 * 1024, char('a' + i)));
        lines << name;
    }
    writeFile(remote + "/page0.php", "the page as it was");
    Uploader uploader(tools(server.clientOptions(), {"--bwlimit=1024"}));
    bool stopped = false;
    UploadRun run = UploadRun::upload(uploader, job(lines), [&](const UploadRun& r) {
        if (!stopped && r.progress.last().filesDone >= 3) {
            stopped = true;
            server.stop();
        }
    });
    ASSERT_TRUE(stopped);
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Failed);
    EXPECT_TRUE(run.outcome.message.contains("the connection was lost"))
        << str(run.outcome.message);
    EXPECT_TRUE(run.done.isEmpty()) << str(run.done.join(", "));
    QMap<QString, QByteArray> visible;
    for (auto [name, bytes] : tree(remote).asKeyValueRange()) {
        if (!name.startsWith('.'))
            visible.insert(name, bytes);
    }
    EXPECT_EQ(visible, (QMap<QString, QByteArray>{{"page0.php", "the page as it was"}}));

    server.start();
    ASSERT_TRUE(server.problem().isEmpty()) << str(server.problem());
    run = UploadRun::upload(uploader, job(lines));
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Done) << str(run.outcome.message);
    EXPECT_TRUE(run.left(lines).isEmpty());
    // The temporary file of the receiver that the server's stop killed, and everything else
    // the broken-off run left, went with the work folder.
    EXPECT_EQ(listing(tree(remote)), listing(blogFiles(lines)));
    EXPECT_TRUE(folders(remote).isEmpty()) << str(folders(remote).join(", "));
}

// rsync and ssh on both sides killed part-way through a page, the server's receiver first:
// the site is as it was, and the next run leaves exactly the blog's files there.
TEST_F(SshUpload, AnUploadKilledMidPageAndRunAgainLeavesExactlyTheBlogsFiles) {
    const SlowBlog slowBlog(blog.path());
    writeFile(remote + "/index.php", "the page as it was");
    Uploader slow(tools(server.clientOptions(), {"--bwlimit=256"}));
    Uploader fast(tools(server.clientOptions()));
    uploadKilledAndRunAgain(slow, fast, job(slowBlog.lines), remote, slowBlog);
}

// ssh reads the configuration of an IPv6 destination under the bare address: a Host block
// for it that switches checking off is overruled, as for any other host. The ssh here logs
// how it is called, reads the configuration for real and refuses to connect.
TEST(SshConfiguration, AnIpv6HostsOwnBlockCannotSwitchHostKeyCheckingOff) {
    QTemporaryDir dir;
    const QString log = dir.filePath("calls");
    const QString config = dir.filePath("config");
    const QString ssh = dir.filePath("ssh");
    writeFile(config, "Host ::1\n  StrictHostKeyChecking no\n");
    writeFile(ssh, QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n"
                                  "case \" $* \" in *\" -G \"*) exec ssh \"$@\";; esac\nexit 255\n")
                       .arg(log)
                       .toUtf8());
    QFile::setPermissions(ssh, QFile::ReadOwner | QFile::ExeOwner);
    QTemporaryDir blog;
    writeFile(blog.filePath("index.php"), "x");
    UploadTools t;
    t.ssh = ssh;
    t.sshOptions = {"-F", config};
    Uploader uploader(t);
    UploadRun::upload(uploader,
                      {blog.path(), {"index.php"}, *UploadDestination::parse("ann@[::1]:www", {})});

    QFile calls(log);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = calls.readAll().trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.first().endsWith("-G ann@::1")) << lines.first().toStdString();
    EXPECT_TRUE(lines.last().contains("StrictHostKeyChecking=yes")) << lines.last().toStdString();
}

} // namespace
