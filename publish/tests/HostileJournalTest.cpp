// SPDX-License-Identifier: GPL-3.0-or-later
// Journals planted in a blog folder by someone else: none of them makes the recovery at
// start-up touch anything outside the folder, or anything inside it but the journal, which is
// set aside with the reason shown.
#include "publish/AddEntry.h"

#include "publish/Transaction.h"
#include "publish/tests/BlogFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace inkwick;
using namespace inkwick::test;

namespace {

// Plants a journal in a blog folder, runs AddEntry::recover() on it and compares the files inside
// and outside the folder with what stood there before. PlantedBlog lays out the folders and
// journal() completes a body with the opening lines and the new page's real inode, so it has to be
// called while that page is still in place. The table of cases feeds the first test, where the
// journal must be refused. The other two tests ask the writer about a journal without a folder
// line, and measure the memory that a huge one costs.
const QString tempLeaf = QStringLiteral(".inkwick-index.php.Ab12Cd.tmp");
// The name a removed page waits under.
const QByteArray keptLeaf = ".inkwick-index.php.Kk11Kk.tmp";

// root/blog is the blog folder, root/outside and root/home (the home folder while the test
// runs) lie beside it.
struct PlantedBlog : BlogFixture {
    // The old HOME is saved before the body changes it. The variable belongs to the whole process,
    // so the destructor has to put it back, or later tests would run with the home folder of this
    // one.
    PlantedBlog() : home(qgetenv("HOME")) {
        for (const char* sub : {"blog", "outside", "home"})
            QDir(dir.path()).mkdir(QString::fromLatin1(sub));
        values.blog = dir.path() + QStringLiteral("/blog");
        values.ap = QStringLiteral(INKWICK_TEST_TEMPLATES_DIR);
        qputenv("HOME", QFile::encodeName(dir.path() + QStringLiteral("/home")));
        checkFeedAtEnd = false;
        put(QStringLiteral("outside/victim.txt"), "the person's own file\n");
        put(QStringLiteral("home/.profile"), "PATH=$PATH\n");
        write(QStringLiteral("index.php"), "<!--New blog entry-->\n");
        write(QStringLiteral("rss.xml"), "<rss/>\n");
        // The new page as an interrupted entry would leave it, waiting under a temporary name; its
        // inode is what {INO} stands for in the cases.
        write(tempLeaf, "new page\n");
        // A known month, so that a refused journal whose notes were acted on all the same would
        // show as a changed setting.
        settings.SetValue(QStringLiteral("lastblogmonth"), QStringLiteral("2026_12"));
    }
    ~PlantedBlog() { qputenv("HOME", home); }

    void put(const QString& relative, const QByteArray& bytes) const {
        QFile file(dir.path() + QLatin1Char('/') + relative);
        // A failed open ends this function and not the test that called it; the failure is still
        // recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    quint64 inode(const QString& leaf) const {
        // lstat() gives the inode of a link itself and not of the file it points to. With no such
        // file the result is 0, the value that some cases put into the journal on purpose.
        struct stat st {};
        return ::lstat(QFile::encodeName(path(leaf)).constData(), &st) == 0 ? st.st_ino : 0;
    }
    // The journal in this folder's own words, so that only the hostile part differs.
    QByteArray journal(const QByteArray& body, bool ownFolder = true) const {
        // The device and inode of the blog folder tie a journal to the place it was written in. A
        // copy of the folder elsewhere has other numbers.
        struct stat st {};
        ::stat(QFile::encodeName(values.blog).constData(), &st);
        QByteArray text("inkwick-journal 1\n");
        // Without this line the journal does not say where it was written, and the recovery has to
        // ask the writer.
        if (ownFolder)
            text += "folder " + QByteArray::number(st.st_dev) + ' ' +
                    QByteArray::number(st.st_ino) + '\n';
        // The inode is looked up now, from the file on disk. The first test calls prepare later,
        // so a case that swaps the new page for a link leaves the journal with the inode of the
        // page that was there.
        QByteArray filled = body;
        filled.replace("{INO}", QByteArray::number(inode(tempLeaf)));
        return text + filled;
    }

    const QByteArray home;
};

struct Case {
    const char* what;
    // Empty where prepare puts something else in the journal's place or where its size alone
    // decides.
    QByteArray body;    // the journal after its first lines; {INO} is the new page's inode
    // A fragment that has to occur in the message. It ties the case to its own check, so a journal
    // refused for some other reason fails the test.
    const char* reason; // what the message says of it
    // Runs after the journal is written and before the folder is recorded, so what it plants is
    // part of the state that must stay as it is.
    void (*prepare)(PlantedBlog&) = nullptr;
};

// The link's target is relative to the folder the link is in: from root/blog,
// "../outside/victim.txt" leads to root/outside/victim.txt. The page goes first because
// QFile::link() does not replace an existing name.
void linkTemp(PlantedBlog& b) {
    QFile::remove(b.path(tempLeaf));
    ASSERT_TRUE(QFile::link(QStringLiteral("../outside/victim.txt"), b.path(tempLeaf)));
}

// A step line gives the temporary name, the target, the kept name or "-", a number and the new
// page's inode. A remove line gives the kept name, the page, its inode and the new name that takes
// its place. Spaces part the fields, so names are percent-encoded: "..%2Foutside%2Fvictim.txt" is
// "../outside/victim.txt", and %0A is a line break. Most bodies are wrong in one point and
// otherwise well formed, so that the check meant is the one that answers.
const Case cases[] = {
    {"a target outside through ../ and %2F, with an inode of 0",
     "step ..%2Foutside%2Fvictim.txt nothere.php - 1 0\nend\n", "names no file"},
    {"a target outside through ../",
     "step " + tempLeaf.toLatin1() + " ..%2Foutside%2Fvictim.txt - 1 {INO}\nend\n",
     "contains a '/'"},
    {"a kept file moved out on rollback",
     "step " + tempLeaf.toLatin1() +
         " index.php ..%2Foutside%2Fplanted.txt 1 {INO}\n"
         "rollback\nend\n",
     "contains a '/'"},
    {"a file into the home folder",
     "step " + tempLeaf.toLatin1() + " ..%2F..%2Fhome%2F.profile-evil - 1 {INO}\nend\n",
     "contains a '/'"},
    {"an absolute target", "step " + tempLeaf.toLatin1() + " %2Fetc%2Fpasswd - 1 {INO}\nend\n",
     "contains a '/'"},
    {"an absolute temporary name", "step %2Ftmp%2F.inkwick-x.tmp index.php - 1 {INO}\nend\n",
     "contains a '/'"},
    {"'..' as the target", "step " + tempLeaf.toLatin1() + " .. - 1 {INO}\nend\n",
     "names a folder"},
    {"'.' as the target", "step " + tempLeaf.toLatin1() + " . - 1 {INO}\nend\n", "names a folder"},
    {"a NUL in a name", "step " + tempLeaf.toLatin1() + " index.php%00x - 1 {INO}\nend\n",
     "control character"},
    {"a line break in a name", "step " + tempLeaf.toLatin1() + " index%0A.php - 1 {INO}\nend\n",
     "control character"},
    {"an escape character in a name",
     "step " + tempLeaf.toLatin1() + " %1B%5B2J.php - 1 {INO}\nend\n", "control character"},
    {"an inode of 0", "step " + tempLeaf.toLatin1() + " index.php - 1 0\nend\n", "names no file"},
    {"a page as the temporary name", "step rss.xml index.php - 1 {INO}\nend\n",
     "not a temporary name"},
    {"the lock file as the target",
     "step " + tempLeaf.toLatin1() + " .inkwick-lock - 1 {INO}\nend\n", "Inkwick's own"},
    {"one file named twice",
     "step " + tempLeaf.toLatin1() + " index.php - 1 {INO}\nstep " + tempLeaf.toLatin1() +
         " rss.xml - 1 {INO}\nend\n",
     "named twice"},
    {"a temporary name that is a link out",
     "step " + tempLeaf.toLatin1() + " index.php - 1 {INO}\nend\n", "symbolic link", linkTemp},
    {"a target that is a link out", "step " + tempLeaf.toLatin1() + " page.php - 1 {INO}\nend\n",
     "symbolic link",
     [](PlantedBlog& b) {
         // The target's own name is an ordinary one; what must be noticed is that page.php is
         // already there as a link out of the folder.
         ASSERT_TRUE(QFile::link(QStringLiteral("../outside/victim.txt"), b.path("page.php")));
     }},
    {"a kept name that is a link out",
     "step " + tempLeaf.toLatin1() +
         " index.php .inkwick-index.php.Zz99Zz.tmp 1 {INO}\n"
         "rollback\nend\n",
     "symbolic link",
     [](PlantedBlog& b) {
         // The journal is in rollback, where the kept file would go back to index.php; here the
         // kept name leads to the profile in the home folder.
         ASSERT_TRUE(QFile::link(QStringLiteral("../home/.profile"),
                                 b.path(".inkwick-index.php.Zz99Zz.tmp")));
     }},
    {"a FIFO where a file is expected", "step .inkwick-rss.xml.Ff00Ff.tmp rss.xml - 1 {INO}\nend\n",
     "special file",
     [](PlantedBlog& b) {
         // Opening a FIFO for reading waits until someone writes to it, so a recovery that opened
         // this name before looking at its type would hang.
         ASSERT_EQ(::mkfifo(QFile::encodeName(b.path(".inkwick-rss.xml.Ff00Ff.tmp")), 0600), 0);
     }},
    {"a folder where a file is expected", "step " + tempLeaf.toLatin1() + " sub - 1 {INO}\nend\n",
     "a folder", [](PlantedBlog& b) { ASSERT_TRUE(QDir(b.values.blog).mkdir("sub")); }},
    {"an upload note with paths out",
     "note uploads "
     "..%2F..%2F..%2Fetc%2Fpasswd%0ADELETE%3A%20..%2F..%2F*%0A%2Froot%2F.ssh%2Fid_rsa\n"
     "step " +
         tempLeaf.toLatin1() + " index.php - 1 {INO}\nend\n",
     "'../../../etc/passwd'"},
    {"a DELETE note out of the folder",
     "note uploads DELETE%3A%20..%2F..%2F*\nstep " + tempLeaf.toLatin1() +
         " index.php - 1 {INO}\nend\n",
     "DELETE: ../../*"},
    {"a month that is a path",
     "note month ..%2F..%2Fhome%2Fx\nstep " + tempLeaf.toLatin1() + " index.php - 1 {INO}\nend\n",
     "no month"},
    {"a note no Add Entry writes", "note blog %2Fhome\nend\n", "not one Inkwick writes"},
    {"a removal with an inode of 0",
     "step " + tempLeaf.toLatin1() + " new.php - 1 {INO}\nremove " + keptLeaf +
         " index.php 0 new.php\nend\n",
     "names no file it removes"},
    {"a removal out of the folder",
     "step " + tempLeaf.toLatin1() + " new.php - 1 {INO}\nremove " + keptLeaf +
         " ..%2Foutside%2Fvictim.txt {INO} new.php\nend\n",
     "contains a '/'"},
    {"a removal kept under a page's name",
     "step " + tempLeaf.toLatin1() +
         " new.php - 1 {INO}\nremove rss.xml index.php {INO} new.php\nend\n",
     "not a temporary name"},
    {"a removal whose new name the journal does not make",
     "step " + tempLeaf.toLatin1() + " new.php - 1 {INO}\nremove " + keptLeaf +
         " index.php {INO} other.php\nend\n",
     "without making 'other.php'"},
    {"a removal into a name that was taken",
     "step " + tempLeaf.toLatin1() + " rss.xml " + tempLeaf.toLatin1() + " 1 {INO}\nremove " +
         keptLeaf + " index.php {INO} rss.xml\nend\n",
     "without making 'rss.xml'"},
    {"the lock file removed",
     "step " + tempLeaf.toLatin1() + " new.php - 1 {INO}\nremove " + keptLeaf +
         " .inkwick-lock {INO} new.php\nend\n",
     "Inkwick's own"},
    {"one file removed twice",
     "step " + tempLeaf.toLatin1() + " new.php - 1 {INO}\nremove " + keptLeaf +
         " index.php {INO} new.php\nremove .inkwick-index.php.Jj22Jj.tmp index.php {INO} "
         "new.php\nend\n",
     "named twice"},
    {"a removal cut short", "remove " + keptLeaf + " index.php\nend\n", "not understood"},
    {"an extension that is a path", "note ext ..%2F..%2Fx\nend\n", "no page extension"},
    {"an index name with a line break", "note formerindex a%0Ab\nend\n", "no index page name"},
    {"no end line", "step " + tempLeaf.toLatin1() + " index.php - 1 {INO}\n", "incomplete"},
    {"a truncated line", "step " + tempLeaf.toLatin1() + " index.php\nend\n", "not understood"},
    {"a line of its own", "run rm -rf ~\nend\n", "not understood"},
    {"a journal of another program", "", "not a journal",
     [](PlantedBlog& b) { b.write(Transaction::journalLeaf(), "#!/bin/sh\nrm -rf ~\n"); }},
    {"a journal that is a link out", "", "not a plain file",
     [](PlantedBlog& b) {
         // The journal that the test has just written is removed first, since a link cannot be
         // made over an existing name.
         QFile::remove(b.path(Transaction::journalLeaf()));
         ASSERT_TRUE(QFile::link(QStringLiteral("../outside/victim.txt"),
                                 b.path(Transaction::journalLeaf())));
     }},
    {"a journal that is a FIFO", "", "not a plain file",
     [](PlantedBlog& b) {
         // Removed first for the same reason: mkfifo() fails on a name that exists. Reading this
         // journal without a look at its type would block the start-up.
         QFile::remove(b.path(Transaction::journalLeaf()));
         ASSERT_EQ(::mkfifo(QFile::encodeName(b.path(Transaction::journalLeaf())), 0600), 0);
     }},
    {"a journal of 300 MB", "", "larger than any journal",
     [](PlantedBlog& b) {
         // Sparse: the size is what matters, and it costs the disk nothing.
         ASSERT_EQ(
             ::truncate(QFile::encodeName(b.path(Transaction::journalLeaf())), 300LL * 1024 * 1024),
             0);
     }},
};

// The tree with the journal set aside: the refused journal's name, and its bytes.
QString refusedName(const QMap<QString, QByteArray>& tree) {
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        if (it.key().startsWith(Transaction::journalLeaf() + QStringLiteral(".refused-")))
            return it.key();
    }
    // An empty name tells the caller that no journal was set aside.
    return QString();
}

TEST(HostileJournal, NoneChangesAnythingButTheJournalWhichIsSetAsideWithItsReason) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlantedBlog b;
        // Written before prepare runs, because some cases replace this file or make it longer.
        b.write(Transaction::journalLeaf(), b.journal(c.body));
        if (c.prepare)
            c.prepare(b);
        // Both records are taken after prepare, so the links, FIFOs and folders it planted count
        // as the starting state.
        const QMap<QString, QByteArray> outsideBefore = b.outside();
        QMap<QString, QByteArray> expected = b.tree();
        // Takes the journal out of the expected tree and keeps its bytes: it is the one file
        // allowed to change its name.
        const QByteArray journal = expected.take(Transaction::journalLeaf());

        AddEntry command(b.ctx, {}, {});
        EXPECT_EQ(command.recover(), AddEntry::Recovered::Refused);

        EXPECT_EQ(b.outside(), outsideBefore);
        QMap<QString, QByteArray> after = b.tree();
        const QString refused = refusedName(after);
        ASSERT_FALSE(refused.isEmpty()) << "the journal was not set aside";
        // The refused journal has to keep its bytes, so that it can still be looked at. Taking it
        // out of the tree leaves the rest for the next comparison, which would show an extra,
        // missing or changed file.
        EXPECT_EQ(after.take(refused), journal);
        EXPECT_EQ(after, expected);
        // Some of the bodies carry upload and month notes. A refused journal must not leave a part
        // of them in the upload list or the settings.
        EXPECT_TRUE(b.uploads.lines().isEmpty());
        EXPECT_EQ(b.settings.GetValue(QStringLiteral("lastblogmonth")), QStringLiteral("2026_12"));
        ASSERT_EQ(b.ui.messages.size(), 1);
        const QString text = b.ui.messages[0].text;
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.reason))) << text.toStdString();
        // The message has to give the new name of the journal, or the writer could not find what
        // was set aside.
        EXPECT_TRUE(text.contains(refused)) << text.toStdString();

        // Nothing stands in the way of the next entry.
        b.ui.messages.clear();
        // The second call finds no journal, which shows that the name it was given is not taken
        // for a journal again.
        EXPECT_EQ(command.recover(), AddEntry::Recovered::Nothing);
    }
}

// A journal written in another folder is acted on only when the writer says so.
TEST(HostileJournal, AJournalFromAnotherFolderIsActedOnOnlyWhenTheWriterSaysSo) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        PlantedBlog b;
        // The step itself is in order and names the real inode; the missing folder line, left out
        // by the false at the end, is what makes the recovery ask.
        b.write(Transaction::journalLeaf(),
                b.journal("note title Friday%2018th%20December%202026\n"
                          "note uploads index.php\nstep " +
                              tempLeaf.toLatin1() + " index.php - 1 {INO}\nend\n",
                          false));
        // The answer is queued before recover() runs, because the question comes up inside that
        // call.
        b.ui.messageAnswers.push_back(yes ? MsgResult::Yes : MsgResult::No);
        const QMap<QString, QByteArray> outsideBefore = b.outside();
        const QMap<QString, QByteArray> before = b.tree();

        AddEntry command(b.ctx, {}, {});
        EXPECT_EQ(command.recover(),
                  yes ? AddEntry::Recovered::Completed : AddEntry::Recovered::Refused);
        EXPECT_EQ(b.outside(), outsideBefore);
        // At least one and not exactly one: the first message is the question, and more may follow
        // it.
        ASSERT_GE(b.ui.messages.size(), 1);
        EXPECT_TRUE(b.ui.messages[0].text.contains(QLatin1String("not written in this folder")));
        EXPECT_TRUE(b.ui.messages[0].text.contains(QLatin1String("index.php")));
        if (yes) {
            // Completing the journal puts the new page in the place of index.php, takes the upload
            // note into the list and removes the journal.
            EXPECT_EQ(b.read(QStringLiteral("index.php")), "new page\n");
            EXPECT_EQ(b.uploads.lines(), QStringList{QStringLiteral("index.php")});
            EXPECT_FALSE(b.exists(Transaction::journalLeaf()));
        } else {
            // Once the journal is left out under its old and its new name, the two trees must be
            // equal. If it had not been set aside it would still be in one of them, and the
            // comparison would fail.
            QMap<QString, QByteArray> after = b.tree();
            after.remove(refusedName(after));
            QMap<QString, QByteArray> expected = before;
            expected.remove(Transaction::journalLeaf());
            EXPECT_EQ(after, expected);
            EXPECT_TRUE(b.uploads.lines().isEmpty());
        }
    }
}

// The largest journal costs no more memory than a small one: it is never read whole.
TEST(HostileJournal, AHugeJournalIsRefusedWithoutBeingHeld) {
    // Gives the peak memory of one recovery in bytes. A size of 0 leaves the short journal as it
    // was written.
    const auto peakOfRecovery = [](qint64 journalBytes) {
        PlantedBlog b;
        // There is no end line, so the short journal is refused as well. Both runs then have the
        // same outcome and differ in the size of the file alone.
        b.write(Transaction::journalLeaf(),
                b.journal("step " + tempLeaf.toLatin1() + " index.php - 1 {INO}\n"));
        if (journalBytes > 0)
            ::truncate(QFile::encodeName(b.path(Transaction::journalLeaf())), journalBytes);
        // The recovery runs in a child so that wait4() reports the peak of that process. The test
        // program's own figure would include the earlier tests.
        const pid_t child = ::fork();
        if (child == 0) {
            AddEntry command(b.ctx, {}, {});
            ::_exit(command.recover() == AddEntry::Recovered::Refused ? 0 : 1);
        }
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Linux gives ru_maxrss in units of 1024 bytes.
        return qint64(usage.ru_maxrss) * 1024;
    };
    // The run with the short journal is the base line: it holds what the forked program takes up
    // anyway, which the subtraction below removes.
    const qint64 small = peakOfRecovery(0);
    const qint64 huge = peakOfRecovery(300LL * 1024 * 1024);
    // Held whole, the journal would add about 300 MiB, far over the 64 MiB allowed here; the
    // margin takes up the ordinary variation between two runs. The difference is signed, so a
    // second run that needs less memory than the first passes too.
    EXPECT_LT(huge - small, 64LL * 1024 * 1024);
}

} // namespace
