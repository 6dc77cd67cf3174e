// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/BlogFolderLock.h"
#include "testsupport/LockingChild.h"
#include "testsupport/ScriptedUi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace inkwick;
using namespace inkwick::test;
using State = BlogFolderLock::State;

namespace {

// Exercises BlogFolderLock on a temporary folder against two kinds of rival: a second lock object
// in this process and a LockingChild with a process of its own. A new folder for each test means
// that a lock file found there comes from that test. The tests take, refuse and release the lock,
// then try names and folders where it cannot be made, and finally use run(), which puts a command
// under the lock and reports a refusal through the Ui. Waits are 0 except where the waiting itself
// is measured.
class BlogFolderLockTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString lockFile() const { return dir.filePath(BlogFolderLock::leafName()); }

    QTemporaryDir dir;
    // Initialised from dir, so dir has to stay declared before it.
    const QString blog = dir.path();
};

TEST_F(BlogFolderLockTest, OneHolderAtATimeAndNothingLeftBehind) {
    BlogFolderLock first(blog);
    ASSERT_EQ(first.lock(0), State::Locked);
    EXPECT_TRUE(QFileInfo::exists(lockFile()));

    BlogFolderLock second(blog);
    EXPECT_EQ(second.lock(0), State::Busy);
    // The holder is this same process: two lock objects exclude each other even within one
    // program.
    EXPECT_EQ(second.holder(), qint64(::getpid()));
    EXPECT_TRUE(second.message().contains(blog)) << second.message().toStdString();

    first.unlock();
    EXPECT_FALSE(QFileInfo::exists(lockFile())) << "the lock file stays in the blog folder";
    EXPECT_EQ(second.lock(0), State::Locked);
    second.unlock();
    // Hidden entries are listed as well, so a leftover with a leading dot would show.
    EXPECT_EQ(QDir(blog).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(BlogFolderLockTest, AnotherProgramIsWaitedForAndItsCrashFreesTheFolder) {
    {
        LockingChild other(blog);
        ASSERT_TRUE(other.holding());
        BlogFolderLock lock(blog);
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(lock.lock(300), State::Busy);
        // The child keeps its lock throughout, so the full 300 ms have to pass before Busy; less
        // means that lock() gave up early.
        EXPECT_GE(waited.elapsed(), 300) << "no wait for the other program";
        EXPECT_EQ(lock.holder(), qint64(other.pid()));
        EXPECT_TRUE(lock.message().contains(QString::number(other.pid())));

        other.release();
        // The same object is used again: a refusal leaves it able to try once more.
        EXPECT_EQ(lock.lock(0), State::Locked);
    }
    {
        // A holder that dies leaves a lock file, but no lock.
        LockingChild crashing(blog);
        ASSERT_TRUE(crashing.holding());
        crashing.kill();
        // The file is still there, yet the lock below succeeds, so the file's presence alone does
        // not make the folder busy.
        EXPECT_TRUE(QFileInfo::exists(lockFile()));
        BlogFolderLock lock(blog);
        EXPECT_EQ(lock.lock(0), State::Locked);
        // And the child sees this program as the holder.
        LockingChild late(blog);
        EXPECT_FALSE(late.holding());
    }
}

TEST_F(BlogFolderLockTest, ALockThatCannotBeMadeSaysWhy) {
    BlogFolderLock missing(dir.filePath("no-such-folder"));
    EXPECT_EQ(missing.lock(0), State::NoFolder);

    // Something else under the lock's name: a folder, or a link that is never followed.
    ASSERT_TRUE(QDir(blog).mkdir(BlogFolderLock::leafName()));
    BlogFolderLock blocked(blog);
    EXPECT_EQ(blocked.lock(0), State::Failed);
    EXPECT_FALSE(blocked.reason().isEmpty());
    EXPECT_TRUE(blocked.message().contains(blog)) << blocked.message().toStdString();
    EXPECT_TRUE(blocked.message().contains(blocked.reason()));
    // The folder has to go before the link can take the same name.
    ASSERT_TRUE(QDir(blog).rmdir(BlogFolderLock::leafName()));

    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), lockFile()));
    EXPECT_EQ(blocked.lock(0), State::Failed);
    // The link dangles, so opening it for creation would have made this file.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("elsewhere")));
}

TEST_F(BlogFolderLockTest, ACommandRunsOnlyWhileTheFolderIsOurs) {
    ScriptedUi ui;
    int runs = 0;
    const auto command = [&] {
        ++runs;
        // While it runs, nobody else gets the folder.
        EXPECT_FALSE(LockingChild(blog).holding());
    };
    EXPECT_TRUE(BlogFolderLock::run(blog, ui, "Add Entry to Blog", command, 0));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(ui.messages.isEmpty());

    LockingChild other(blog);
    ASSERT_TRUE(other.holding());
    EXPECT_FALSE(BlogFolderLock::run(blog, ui, "Add Entry to Blog", command, 0));
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].title, "Add Entry to Blog");
    EXPECT_TRUE(ui.messages[0].text.contains(blog));
    other.release();

    // A missing folder is the command's to report.
    EXPECT_TRUE(BlogFolderLock::run(
        dir.filePath("gone"), ui, "Add Entry to Blog", [&] { ++runs; }, 0));
    // run() returned true although no lock could be taken: a missing folder lets the command run,
    // which brings the count from 1 to 2.
    EXPECT_EQ(runs, 2);
}

} // namespace
