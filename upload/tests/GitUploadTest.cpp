// SPDX-License-Identifier: GPL-3.0-or-later
#include "GitSite.h"
#include "SshServer.h"
#include "UploadRun.h"

#include "upload/GitUploader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace inkwick;
using namespace inkwick::test;

namespace {

const QString Entry = QStringLiteral("Tuesday 1st December 2026");
const QString Mark = QStringLiteral("tuesday_1st_december_2026");

UploadDestination gitDestination(const QString& folder) {
    QString error;
    const auto d = UploadDestination::parse("git: " + folder, {}, &error);
    EXPECT_TRUE(d) << str(error);
    return d.value_or(UploadDestination());
}

// Names that a shell, an option parser or a narrow encoding would change.
const QStringList Hostile = {
    QString::fromUtf8("-e it's \"$(touch x)\" caf\xc3\xa9 \xce\xb1\xce\xb2.htm"), "--force",
    " lead and trail .htm ", "back\\slash.htm", "pics/-n.jpg"};

class GitUpload : public ::testing::Test {
protected:
    UploadJob job(const QStringList& lines, const QString& folder = {}) const {
        UploadJob j{blog.path(), lines, gitDestination(folder.isEmpty() ? site.work() : folder)};
        j.entry = Entry;
        j.entryMark = Mark;
        return j;
    }
    QMap<QString, QByteArray> blogFiles(const QStringList& names, const QString& prefix) const {
        QMap<QString, QByteArray> files;
        const QMap<QString, QByteArray> all = tree(blog.path());
        for (const QString& name : names)
            files.insert(prefix + name, all.value(name));
        return files;
    }

    GitSite site;
    QTemporaryDir blog;
};

// The listed files arrive in the branch of the repository the working copy was cloned from,
// byte for byte and under their own names, in one commit that names the entry; DELETE lines
// remove files there; the working copy is left clean on the pushed commit. A second run with
// nothing new commits nothing.
TEST_F(GitUpload, TheTreeArrivesInTheUpstreamBranchInOneCommit) {
    QStringList lines = makeBlog(blog.path());
    for (const QString& name : Hostile)
        writeFile(blog.filePath(name), name.toUtf8() + " page");
    lines << Hostile;
    const QString newline = "two\nlines.htm";
    writeFile(blog.filePath(newline), "a name with a line break");
    lines << newline;
    writeFile(blog.filePath("2026_12.php"), "<a id=\"" + Mark.toUtf8() + "\"></a>");
    lines << "2026_12.php";
    // The pages live in a folder of the repository; files beside it are the writer's.
    writeFile(site.work() + "/blog/2026_10.php", "old month");
    writeFile(site.work() + "/blog/-rf", "named like an option");
    writeFile(site.work() + "/blog/keep.htm", "not on the list");
    gitOk({"-C", site.work(), "add", "."});
    gitOk({"-C", site.work(), "commit", "--quiet", "-m", "Older pages"});
    gitOk({"-C", site.work(), "push", "--quiet"});
    lines << "DELETE: 2026_10.php"
          << "DELETE: -rf"
          << "DELETE: gone.htm";
    const int before = site.commits();

    Uploader uploader;
    const UploadRun run = UploadRun::upload(uploader, job(lines, site.work() + "/blog"));

    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.outcome.result, UploadOutcome::Result::Done) << str(run.outcome.message);
    // The name with a line break is no name of the list's: it stays, and nothing of it goes.
    EXPECT_EQ(run.left(lines), QStringList{newline});
    EXPECT_TRUE(run.outcome.message.contains("two\\x0alines.htm")) << str(run.outcome.message);
    QStringList sent = lines;
    sent.removeIf([&](const QString& l) { return l.startsWith("DELETE: ") || l == newline; });
    QMap<QString, QByteArray> expected = blogFiles(sent, "blog/");
    expected.insert("README", "The pages of the blog.\n");
    expected.insert("blog/keep.htm", "not on the list");
    EXPECT_EQ(listing(site.tree()), listing(expected));
    EXPECT_EQ(site.commits(), before + 1);
    EXPECT_EQ(str(site.message()), str("Add the entry of " + Entry));
    EXPECT_EQ(site.head(site.work() + "/.git", "HEAD"), site.head(site.bare(), "main"));
    EXPECT_TRUE(gitOk({"-C", site.work(), "status", "--porcelain"}).isEmpty());
    EXPECT_FALSE(QFile::exists(blog.filePath("x")));
    EXPECT_FALSE(QFile::exists(site.work() + "/blog/x"));
    EXPECT_TRUE(git({"-C", site.work(), "rev-parse", "--verify", "-q", GitUploader::workRef()})
                    .output.isEmpty());
    EXPECT_EQ(run.progress.last().bytesDone, run.progress.last().bytesTotal);

    // Nothing new: no commit, every line confirmed by what the branch holds.
    const UploadRun again = UploadRun::upload(uploader, job(sent, site.work() + "/blog"));
    EXPECT_EQ(again.outcome.result, UploadOutcome::Result::Done) << str(again.outcome.message);
    EXPECT_TRUE(again.left(sent).isEmpty());
    EXPECT_EQ(site.commits(), before + 1);

    // The entry is in the branch already: its next commit is an update.
    writeFile(blog.filePath("2026_12.php"), "<a id=\"" + Mark.toUtf8() + "\"></a> changed");
    const UploadRun update = UploadRun::upload(uploader, job({"2026_12.php"}, site.work()));
    EXPECT_EQ(update.outcome.result, UploadOutcome::Result::Done) << str(update.outcome.message);
    EXPECT_EQ(str(site.message()), str("Update the entry of " + Entry));
    EXPECT_EQ(site.tree().value("2026_12.php"), blogFiles({"2026_12.php"}, "").first());

    // The quick test of Options: a dry run of the push.
    EXPECT_EQ(UploadRun::check(uploader, gitDestination(site.work())).outcome.result,
              UploadOutcome::Result::Done);
}

// A blog folder from elsewhere with links out of it: nothing behind a link reaches any object
// of the repository, the links' lines stay named, the plain files go.
TEST_F(GitUpload, LinksOutOfTheBlogFolderCommitNothing) {
    QTemporaryDir root;
    const LinkedBlog linked(root.path());
    // A folder named like git's own would be written into the repository by a checkout.
    writeFile(linked.folder + "/.Git/hooks/post-merge", "#!/bin/sh\ntouch owned\n");
    const QStringList lines = linked.lines() << ".Git/hooks/post-merge";
    UploadJob j = job(lines);
    j.blogFolder = linked.folder;
    Uploader uploader;
    const UploadRun run = UploadRun::upload(uploader, j);
    ASSERT_EQ(run.outcome.result, UploadOutcome::Result::Done) << str(run.outcome.message);
    EXPECT_EQ(run.left(lines), linked.linked + QStringList{".Git/hooks/post-merge"});
    EXPECT_TRUE(run.outcome.message.contains("'.Git/hooks/post-merge': git keeps its own files"))
        << str(run.outcome.message);
    EXPECT_FALSE(QFile::exists(site.work() + "/.git/hooks/post-merge"));
    EXPECT_EQ(site.tree().value("pics/a.jpg"), "a picture");
    EXPECT_FALSE(site.holds(linked.secret));
    for (const QString& line : linked.linked)
        EXPECT_TRUE(run.outcome.message.contains("'" + line + "': is a symbolic link"))
            << str(line) << " in " << str(run.outcome.message);
}

// A hook on the server refuses the push: the commit stays in the working copy, every line
// stays on the list and the message says why; the next upload pushes that commit once.
TEST_F(GitUpload, ARefusedPushKeepsTheCommitAndTheLines) {
    const QStringList lines = makeBlog(blog.path());
    site.setHook("pre-receive", "#!/bin/sh\necho 'pushes are closed today' >&2\nexit 1\n");
    const int before = site.commits();
    Uploader uploader;
    const UploadRun refused = UploadRun::upload(uploader, job(lines));
    EXPECT_EQ(refused.outcome.result, UploadOutcome::Result::Failed);
    EXPECT_TRUE(refused.outcome.message.contains("the server refused the push"))
        << str(refused.outcome.message);
    EXPECT_TRUE(refused.outcome.message.contains("pushes are closed today"))
        << str(refused.outcome.message);
    EXPECT_TRUE(refused.done.isEmpty()) << str(refused.done.join(", "));
    EXPECT_EQ(site.commits(), before);
    EXPECT_EQ(gitOk({"-C", site.work(), "rev-list", "--count", "HEAD"}).trimmed().toInt(),
              before + 1);

    site.setHook("pre-receive", {});
    const UploadRun again = UploadRun::upload(uploader, job(lines));
    EXPECT_EQ(again.outcome.result, UploadOutcome::Result::Done) << str(again.outcome.message);
    EXPECT_TRUE(again.left(lines).isEmpty());
    EXPECT_EQ(site.commits(), before + 1);
    EXPECT_EQ(str(site.message()), str("Add the entry of " + Entry));
    EXPECT_EQ(listing(site.tree()).find("20261217a.jpg") != std::string::npos, true);
}

// Cancel while the files go into the commit: nothing is committed, the working copy and the
// repository are as they were, and every line stays.
TEST_F(GitUpload, ACancelledRunCommitsNothing) {
    QStringList lines;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("page%1.php").arg(i);
        writeFile(blog.filePath(name), QByteArray(512 * 1024, char('a' + i % 26)));
        lines << name;
    }
    const QString head = site.head(site.work() + "/.git", "HEAD");
    Uploader uploader;
    const UploadRun run = UploadRun::upload(uploader, job(lines), [&](const UploadRun& r) {
        if (r.progress.size() == 1)
            uploader.cancel();
    });
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Cancelled) << str(run.outcome.message);
    EXPECT_TRUE(run.done.isEmpty());
    EXPECT_EQ(site.head(site.work() + "/.git", "HEAD"), head);
    EXPECT_EQ(site.head(site.bare(), "main"), head);
    EXPECT_TRUE(gitOk({"-C", site.work(), "status", "--porcelain"}).isEmpty());
    // The next run does the whole upload.
    const UploadRun again = UploadRun::upload(uploader, job(lines));
    EXPECT_EQ(again.outcome.result, UploadOutcome::Result::Done) << str(again.outcome.message);
    EXPECT_TRUE(again.left(lines).isEmpty());
    EXPECT_EQ(site.commits(), 2);
}

// Working copies that Upload must not commit in: the writer's own changes, no branch, no
// upstream, a bare repository, no repository at all. The upload and Options' check both say
// so, and nothing is committed or pushed.
TEST_F(GitUpload, WorkingCopiesItMustNotCommitInAreRefused) {
    const QStringList lines = makeBlog(blog.path());
    QTemporaryDir plain;
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> undo;
        QString folder;
        const char* message;
    } cases[] = {
        {"an untracked file", [&] { writeFile(site.work() + "/draft.htm", "mine"); },
         [&] { QFile::remove(site.work() + "/draft.htm"); }, site.work(),
         "has changes that are not committed (draft.htm)"},
        {"a changed file", [&] { writeFile(site.work() + "/README", "edited"); },
         [&] {
             gitOk({"-C", site.work(), "checkout", "--quiet", "--", "README"});
         },
         site.work(), "has changes that are not committed (README)"},
        {"a detached head",
         [&] {
             gitOk({"-C", site.work(), "checkout", "--quiet", "HEAD^0"});
         },
         [&] {
             gitOk({"-C", site.work(), "checkout", "--quiet", "main"});
         },
         site.work(), "is on no branch"},
        {"no upstream",
         [&] {
             gitOk({"-C", site.work(), "branch", "--quiet", "--unset-upstream"});
         },
         [&] {
             gitOk({"-C", site.work(), "branch", "--quiet", "--set-upstream-to=origin/main"});
         },
         site.work(), "has no upstream branch to push to"},
        {"a bare repository", [] {}, [] {}, site.bare(), "a bare one"},
        {"no repository", [] {}, [] {}, plain.path(), "is not a git working copy"},
        {"no folder", [] {}, [] {}, plain.path() + "/none", "does not exist"},
    };
    const int before = site.commits();
    const QString head = site.head(site.work() + "/.git", "HEAD");
    Uploader uploader;
    for (const auto& c : cases) {
        c.arrange();
        for (const bool checking : {false, true}) {
            const UploadRun run = checking ? UploadRun::check(uploader, gitDestination(c.folder))
                                           : UploadRun::upload(uploader, job(lines, c.folder));
            EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Failed) << c.what;
            EXPECT_TRUE(run.outcome.message.contains(c.message))
                << c.what << ": " << str(run.outcome.message);
            EXPECT_TRUE(run.done.isEmpty()) << c.what;
        }
        EXPECT_EQ(site.head(site.work() + "/.git", "main"), head) << c.what;
        c.undo();
    }
    EXPECT_EQ(site.commits(), before);
    EXPECT_EQ(str(QString::fromUtf8(gitOk({"-C", site.work(), "status", "--porcelain"}))), "");
}

// Over ssh to the private sshd, with the test's own key: the tree arrives, and a key the
// server does not know is told as a refused login, the list kept whole.
TEST(GitUploadOverSsh, TheTreeArrivesAndARefusedLoginIsNamed) {
    SshServer server;
    if (!server.problem().isEmpty())
        GTEST_SKIP() << server.problem().toStdString();
    QTemporaryDir repos(server.folder() + "/repos-XXXXXX");
    const auto sshCommand = [&](const QStringList& options) {
        return QStringList{"-c", "core.sshCommand=ssh " + options.join(' ')};
    };
    const QStringList good = sshCommand(server.clientOptions());
    const QString url = QStringLiteral("ssh://%1@127.0.0.1:%2%3/site.git")
                            .arg(server.user())
                            .arg(server.port())
                            .arg(repos.path());
    // The bare repository lives in the server's folder; the clone comes over ssh.
    gitOk({"init", "--quiet", "--bare", repos.path() + "/site.git"});
    QTemporaryDir work;
    gitOk(good + QStringList{"clone", "--quiet", url, work.path() + "/w"});
    QTemporaryDir blog;
    const QStringList lines = makeBlog(blog.path());

    UploadTools tools;
    tools.gitOptions =
        sshCommand(server.clientOptions(server.knownHosts(), server.makeKey("stranger")));
    Uploader refused(tools);
    const UploadRun run =
        UploadRun::upload(refused, {blog.path(), lines, gitDestination(work.path() + "/w")});
    EXPECT_EQ(run.outcome.result, UploadOutcome::Result::Failed);
    EXPECT_TRUE(run.outcome.message.contains("the server refused the login"))
        << str(run.outcome.message);
    EXPECT_TRUE(run.done.isEmpty());

    tools.gitOptions = good;
    Uploader uploader(tools);
    const UploadRun sent =
        UploadRun::upload(uploader, {blog.path(), lines, gitDestination(work.path() + "/w")});
    ASSERT_EQ(sent.outcome.result, UploadOutcome::Result::Done) << str(sent.outcome.message);
    EXPECT_TRUE(sent.left(lines).isEmpty());
    const QString bare = repos.path() + "/site.git";
    QMap<QString, QByteArray> expected;
    for (const QString& line : lines)
        expected.insert(line, tree(blog.path()).value(line));
    QMap<QString, QByteArray> arrived;
    for (const QByteArray& record :
         gitOk({"--git-dir=" + bare, "ls-tree", "-r", "-z", "main"}).split('\0')) {
        const qsizetype tab = record.indexOf('\t');
        if (tab > 0)
            arrived.insert(QString::fromUtf8(record.mid(tab + 1)),
                           gitOk({"--git-dir=" + bare, "cat-file", "blob",
                                  QString::fromLatin1(record.left(tab).split(' ').value(2))}));
    }
    EXPECT_EQ(listing(arrived), listing(expected));
    EXPECT_EQ(str(QString::fromUtf8(
                  gitOk({"--git-dir=" + bare, "log", "-1", "--format=%s", "main"}).trimmed())),
              "Update the blog: 5 files");
}

} // namespace
