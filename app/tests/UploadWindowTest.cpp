// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"
#include "app/UploadCommand.h"
#include "app/UploadDialog.h"
#include "upload/UploadTools.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

namespace inkwick::test {
namespace {

// The Upload command in the window, sending to a local folder with the system's rsync.
class UploadWindowTest : public WindowFixture {
protected:
    // Leaves a started window whose upload list holds exactly the new pictures and whose
    // destination is the existing folder site(). A test that wants another destination must set
    // uploaddest after this call, because the call overwrites it.
    MainWindow& windowWithFiles(int count, qsizetype size) {
        MainWindow& w = startedWindow();
        // The tests compare the whole list, so nothing from start-up may remain in it.
        w.uploads().clear();
        ui.messages.clear(); // start-up's own
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("picture%1.jpg").arg(i);
            // Each file is filled with its own letter: picture0.jpg is all 'a', picture1.jpg all
            // 'b'. A test can so tell from the bytes at the destination which file arrived.
            write(blogFolder + '/' + name, QByteArray(size, char('a' + i)));
            w.uploads().add(name);
        }
        // The folder has to exist before the run, or the upload would stop to ask whether to make
        // it.
        QDir().mkpath(site());
        w.values().uploaddest = site();
        return w;
    }
    QString site() const { return root.filePath(QStringLiteral("site")); }
    QPushButton* uploadButton(MainWindow& w) const {
        return w.findChild<QPushButton*>(QStringLiteral("cmdUpload"));
    }
};

TEST_F(UploadWindowTest, ProgressMovesWhileTheEditorWorksAndCancelStopsTheRun) {
    // The options go in before the window is made, because makeWindow() hands uploadTools over at
    // that point. Six files of 256 KiB are 1536 KiB, about three seconds at 512 KiB a second: long
    // enough to watch the figures and cancel midway.
    uploadTools.rsyncOptions = {QStringLiteral("--bwlimit=512")};
    MainWindow& w = windowWithFiles(6, 256 * 1024);
    // Kept to show after the cancel that no line has left the list.
    const QStringList lines = w.uploads().lines();
    ASSERT_NE(uploadButton(w), nullptr);
    QTest::mouseClick(uploadButton(w), Qt::LeftButton);
    UploadDialog* dialog = w.upload().dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // A modal dialog would block the typing into the entry that is tried below.
    EXPECT_FALSE(dialog->isModal());

    // The figures move: files and bytes done grow, the bar follows.
    QStringList counts;
    // qWaitFor keeps the event loop turning, so the upload goes on while the labels are polled. It
    // ends once the bar is past 300 and three different counts have been seen; the counts
    // collected are printed if that takes over 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // A text is noted only when it differs from the last one, so polling an unchanged
            // label does not add to the three.
            if (counts.isEmpty() || counts.last() != dialog->lblCount->text())
                counts << dialog->lblCount->text();
            return dialog->prgBytes->value() > 300 && counts.size() >= 3;
        },
        20000))
        << counts.join(" | ").toStdString();
    EXPECT_TRUE(dialog->lblFile->text().startsWith("Sending picture"))
        << dialog->lblFile->text().toStdString();
    EXPECT_TRUE(counts.last().contains(" of 6 files, ")) << counts.last().toStdString();
    // Publishing and Options wait; typing goes on.
    EXPECT_FALSE(w.control<QAction>("mnuFileAdd")->isEnabled());
    EXPECT_FALSE(w.control<QAction>("mnuToolsOptions")->isEnabled());
    EXPECT_FALSE(w.control<QPushButton>("cmdUploaded")->isEnabled());
    QTest::keyClicks(&w.entry(), QStringLiteral("typing"));
    EXPECT_TRUE(w.entry().text().contains(QStringLiteral("typing")));

    QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
    // The click need not have ended the run when it returns, so the end is waited for before the
    // list and the commands are looked at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.upload().isRunning(); }, 10000));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(w.uploads().lines(), lines); // nothing was put in place
    EXPECT_TRUE(w.control<QAction>("mnuFileAdd")->isEnabled());
    EXPECT_TRUE(w.control<QAction>("mnuToolsOptions")->isEnabled());
    EXPECT_TRUE(w.control<QPushButton>("cmdUploaded")->isEnabled());
    // A cancel the user asked for is not reported as an error.
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join(" | ").toStdString();
}

// F4 sends the list; exactly the lines whose files went leave it, and a line whose file is
// missing stays, named in the message.
TEST_F(UploadWindowTest, UploadTakesOffExactlyTheSentLines) {
    MainWindow& w = windowWithFiles(2, 1000);
    // No such file is written to the blog folder, so this one line cannot be sent.
    w.uploads().add(QStringLiteral("lost.php"));
    QTest::keyClick(&w.entry(), Qt::Key_F4);
    // If F4 had started nothing, this wait would end at once and the list check below would fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.upload().isRunning(); }, 20000));
    EXPECT_EQ(w.uploads().lines(), QStringList{QStringLiteral("lost.php")});
    EXPECT_EQ(w.control<QListWidget>("lstUpload")->count(), 1);
    // 'b' is the letter windowWithFiles() gave the second file.
    EXPECT_EQ(read(site() + QStringLiteral("/picture1.jpg")), QByteArray(1000, 'b'));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Upload"));
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("'lost.php': the file is not in "
                                                            "the blog folder")));
    // The status counts the files that went, two of the three lines.
    EXPECT_EQ(ui.statuses, QStringList{QStringLiteral("Uploaded 2 files")});
}

// A local upload folder that is not there is offered to be made: No leaves everything as it
// was; Yes makes it (with its missing parents) and the run goes on into it.
TEST_F(UploadWindowTest, AMissingLocalFolderIsOfferedToBeMade) {
    MainWindow& w = windowWithFiles(2, 100);
    // The named file was never in the upload folder, yet the later run counts the line as "removed
    // 1" and takes it off the list.
    w.uploads().add(QStringLiteral("DELETE: 2026_11.php"));
    const QString folder = root.filePath(QStringLiteral("share/new/site"));
    w.values().uploaddest = folder;
    const QString question =
        QStringLiteral("The upload folder '%1' does not exist. Make it now?").arg(folder);

    // The answer is queued before the key press, because the question is asked while the key is
    // being handled.
    ui.messageAnswers.push_back(MsgResult::No);
    QTest::keyClick(&w.entry(), Qt::Key_F4);
    EXPECT_EQ(ui.messageTexts(), QStringList{question});
    EXPECT_FALSE(w.upload().isRunning());
    // "share" is the topmost missing parent, so its absence shows that No made no part of the
    // path.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("share"))));
    EXPECT_EQ(w.uploads().size(), 3);

    // Without this the first question would still be in the list that is compared after the second
    // run.
    ui.messages.clear();
    ui.messageAnswers.push_back(MsgResult::Yes);
    QTest::keyClick(&w.entry(), Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.upload().isRunning(); }, 20000));
    EXPECT_EQ(ui.messageTexts(), QStringList{question});
    EXPECT_EQ(read(folder + QStringLiteral("/picture0.jpg")), QByteArray(100, 'a'));
    EXPECT_TRUE(w.uploads().lines().isEmpty()) << w.uploads().lines().join(" | ").toStdString();
    EXPECT_EQ(ui.statuses, QStringList{QStringLiteral("Uploaded 2 files, removed 1")});

    // A folder that cannot be made: the message names it and the reason.
    ui.messages.clear();
    // The run before emptied the list, so a line is added to give this one something to send.
    w.uploads().add(QStringLiteral("picture0.jpg"));
    // A plain file stands where the parent folder would have to be, so making "plain/site" below
    // it fails with "Not a directory".
    write(root.filePath(QStringLiteral("plain")), "a file, not a folder");
    w.values().uploaddest = root.filePath(QStringLiteral("plain/site"));
    ui.messageAnswers.push_back(MsgResult::Yes);
    w.upload().run();
    EXPECT_FALSE(w.upload().isRunning());
    // The first message is the question answered with Yes, the second the failure.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("The upload folder could not be made: '%1': "
                                                  "Not a directory")
                                       .arg(root.filePath(QStringLiteral("plain/site"))))
        << ui.messages[1].text.toStdString();
}

// To a git working copy: the commit names the entry whose month page goes up.
TEST_F(UploadWindowTest, AGitDestinationCommitsInTheNameOfTheEntry) {
    MainWindow& w = windowWithFiles(1, 100);
    // Git refuses to commit without a name and an address, so the test brings its own
    // configuration. The default branch is fixed to main because the log is read from that name at
    // the end.
    const QString config = root.filePath(QStringLiteral("gitconfig"));
    write(config, "[user]\n\tname = Ann Writer\n\temail = ann@example.org\n"
                  "[init]\n\tdefaultBranch = main\n");
    // These two variables keep the machine's own git settings out, and must be set before the
    // first git call.
    qputenv("GIT_CONFIG_GLOBAL", config.toLocal8Bit());
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    // True only when git started, finished within 30 seconds and returned 0.
    const auto git = [](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(UploadTools::environment()); // no GIT_DIR of the caller's
        p.start(QStringLiteral("git"), args);
        return p.waitForFinished(30000) && p.exitCode() == 0;
    };
    const QString bare = root.filePath(QStringLiteral("site.git"));
    const QString work = root.filePath(QStringLiteral("work"));
    // The bare repository comes first: the clone takes it as its origin, which is where a push
    // from the working copy goes.
    ASSERT_TRUE(git({"init", "-q", "--bare", bare}));
    ASSERT_TRUE(git({"clone", "-q", bare, work}));
    SessionValues& session = w.session();
    // The session is set to 1 December, not the fixture clock's 17th. "Tuesday 1", "st" and
    // "December 2026" together give the day named in the commit.
    session.shortdate = QStringLiteral("20261201");
    session.ld = {QStringLiteral("Tuesday 1"), QStringLiteral("st")};
    session.blogmonth = QStringLiteral("2026_12");
    session.blogmonthfull = QStringLiteral("December 2026");
    // The page carries the anchor of the same day, in lower case with underscores.
    write(blogFolder + QStringLiteral("/2026_12.php"), "<a id=\"tuesday_1st_december_2026\">");
    w.uploads().add(QStringLiteral("2026_12.php"));
    w.values().uploaddest = QStringLiteral("git: ") + work;

    QTest::keyClick(&w.entry(), Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.upload().isRunning(); }, 30000));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join(" | ").toStdString();
    EXPECT_TRUE(w.uploads().lines().isEmpty());
    QProcess log;
    log.setProcessEnvironment(UploadTools::environment());
    // The log is read from the bare repository, not the working copy, so it shows that the commit
    // was pushed as well as made.
    log.start(QStringLiteral("git"), {"--git-dir=" + bare, "log", "-1", "--format=%s", "main"});
    ASSERT_TRUE(log.waitForFinished(30000));
    EXPECT_EQ(log.readAllStandardOutput().trimmed(), "Add the entry of Tuesday 1st December 2026");
    // The environment belongs to the whole process, so later tests would otherwise inherit it.
    qunsetenv("GIT_CONFIG_GLOBAL");
    qunsetenv("GIT_CONFIG_NOSYSTEM");
}

TEST_F(UploadWindowTest, WithoutADestinationUploadSaysWhereToSetOne) {
    MainWindow& w = windowWithFiles(1, 10);
    // Cleared only now, because windowWithFiles() has just filled it in.
    w.values().uploaddest.clear();
    QTest::mouseClick(uploadButton(w), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("There is no upload destination")));
    EXPECT_FALSE(w.upload().isRunning());
    EXPECT_EQ(w.uploads().size(), 1);
}

TEST_F(UploadWindowTest, CopyListPutsEveryLineOnTheClipboard) {
    MainWindow& w = windowWithFiles(2, 10);
    w.uploads().add(QStringLiteral("DELETE: old.php"));
    QAction* copy =
        w.control<QListWidget>("lstUpload")->findChild<QAction*>(QStringLiteral("mnuCopyList"));
    ASSERT_NE(copy, nullptr);
    // With this policy Qt builds the context menu from the list's own actions, which is how the
    // item gets there.
    EXPECT_EQ(w.control<QListWidget>("lstUpload")->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(copy->text(), QStringLiteral("&Copy list"));
    copy->trigger();
    // A line break stands between the lines but not after the last, and a DELETE: line is copied
    // as it stands.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("picture0.jpg\npicture1.jpg\nDELETE: old.php"));
}

// Closing while files go asks first; after Yes the run stops and the list is saved whole.
TEST_F(UploadWindowTest, ClosingDuringAnUploadAsksAndStopsIt) {
    // Four files of 256 KiB at 256 KiB a second take about four seconds, so the run is still going
    // at both attempts to close.
    uploadTools.rsyncOptions = {QStringLiteral("--bwlimit=256")};
    MainWindow& w = windowWithFiles(4, 256 * 1024);
    const QStringList lines = w.uploads().lines();
    QTest::keyClick(&w.entry(), Qt::Key_F4);
    ASSERT_TRUE(w.upload().isRunning());
    // No Yes is queued yet.
    w.close();
    EXPECT_TRUE(w.isVisible()); // No: the window stays and the upload goes on
    EXPECT_TRUE(w.upload().isRunning());
    ui.messageAnswers.push_back(MsgResult::Yes);
    w.close();
    EXPECT_FALSE(w.upload().isRunning());
    // The saved number must be that of the four lines there were before the run.
    SettingsFile saved;
    saved.LoadFile(datfile());
    EXPECT_EQ(saved.GetValue(QStringLiteral("Uploads")), QString::number(lines.size()));
}

} // namespace
} // namespace inkwick::test
