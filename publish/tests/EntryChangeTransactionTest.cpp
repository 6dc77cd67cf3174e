// SPDX-License-Identifier: GPL-3.0-or-later
// Correcting and deleting a published entry as one transaction: every step of every file may
// fail, and the program may be killed after any step; the blog folder is then exactly as it
// was, or exactly as the correction leaves it.

#include "core/BlogFolderLock.h"
#include "publish/Transaction.h"
#include "publish/tests/EntryChangeFixture.h"
#include "testsupport/FaultyFileOps.h"

#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace inkwick;
using namespace inkwick::test;
using Step = FaultyFileOps::Step;

namespace {

// The fixture is given the address of ops, so ops has to be declared first: it is then built
// before b and destroyed after it. The constructor's body runs last, so syncs are skipped only
// from the moment the blog is set up.
struct FaultyBlog {
    FaultyBlog() { ops.skipSyncs(true); }
    FaultyFileOps ops;
    PublishedBlog b{QStringLiteral("php"), &ops};
};

enum class Op { Update, Delete };
const char* nameOf(Op op) {
    return op == Op::Update ? "update" : "delete";
}

// The second entry of November's same-day pair: its item is hidden in the feed.
bool correct(PublishedBlog& b, Op op) {
    const PublishedEntry entry =
        b.entry(QStringLiteral("2026_11.php"), QStringLiteral("thursday_12th_november_2026-2"));
    // Each call makes its own EntryChange, so a retry takes over nothing from the object whose run
    // failed.
    EntryChange change = b.change();
    if (op == Op::Delete) {
        // Deleting asks the user first, so the answer has to be waiting before remove() is called.
        b.ui.messageAnswers.push_back(MsgResult::Yes);
        return change.remove(entry);
    }
    // The text that open() gives back is handed to update() beside the new text. If open() gives
    // none, && stops there, so *opened is never read empty and the correction counts as failed.
    const std::optional<QString> opened = change.open(entry);
    return opened && change.update(entry, *opened, QStringLiteral("<p>November, later</p>"));
}

struct Clean {
    QMap<QString, QByteArray> tree;
    QStringList uploads;
};
// Makes the correction undisturbed in a blog of its own, as the measure for the disturbed runs. It
// uses EXPECT_TRUE because the ASSERT macros return without a value and cannot stand in a function
// that returns one.
Clean cleanResult(Op op) {
    FaultyBlog f;
    EXPECT_TRUE(correct(f.b, op));
    return {f.b.tree(), f.b.uploads.lines()};
}

// A step that an operation never takes has a count of 0, so its inner loop is simply passed over.
const Step everyStep[] = {Step::Create,     Step::Write,  Step::DataSync,  Step::Chmod,
                          Step::Close,      Step::Rename, Step::RenameNew, Step::OpenFolder,
                          Step::FolderSync, Step::Link};

} // namespace

TEST(EntryChangeTransaction, EveryFailingStepLeavesTheBlogAsItWasAndARetrySucceeds) {
    for (const Op op : {Op::Update, Op::Delete}) {
        SCOPED_TRACE(nameOf(op));
        const Clean clean = cleanResult(op);
        FaultyBlog counting;
        // Counting starts after the fixture has set up its blog, so that n below means the nth
        // such step of the correction itself.
        counting.ops.resetCounts();
        ASSERT_TRUE(correct(counting.b, op));
        const FaultyFileOps counted = counting.ops;

        int runs = 0;
        for (const Step step : everyStep) {
            // With a count of 3 for a step, three fresh blogs are corrected, with the first,
            // second and third such step failing in turn.
            for (int n = 1; n <= counted.count(step); ++n) {
                SCOPED_TRACE(std::string(FaultyFileOps::name(step)) + " " + std::to_string(n));
                FaultyBlog f;
                PublishedBlog& b = f.b;
                const auto before = b.tree();
                f.ops.resetCounts();
                f.ops.failAt(step, n, step == Step::Write ? ENOSPC : EIO);
                if (correct(b, op))
                    continue; // the failure came after every file was in place
                ++runs;
                // This must be an ASSERT, since last() may not be called on an empty list.
                ASSERT_FALSE(b.ui.messages.isEmpty());
                EXPECT_EQ(b.ui.messages.last().icon, MsgIcon::Critical);
                EXPECT_TRUE(b.ui.messages.last().text.contains(
                    QLatin1String("Nothing in the blog folder was changed.")))
                    << b.ui.messages.last().text.toStdString();
                if (op == Op::Update) {
                    EXPECT_TRUE(b.ui.messages.last().text.contains(
                        QLatin1String("The text stays in the editor.")));
                }
                EXPECT_EQ(b.tree(), before);
                // What lies beside the blog's files must be untouched as well: nothing noted for
                // upload, nothing put among the deleted files, no session saved.
                EXPECT_TRUE(b.uploads.lines().isEmpty());
                EXPECT_TRUE(b.deletedFiles().isEmpty());
                EXPECT_EQ(b.sessionSaves, 0);

                // Occurrence 0 switches the failure off, as the loop counts from 1. The retry runs
                // in the same blog, so anything the failed run left behind would show as a
                // difference from the clean result.
                f.ops.failAt(step, 0, 0);
                b.ui.messages.clear();
                ASSERT_TRUE(correct(b, op)) << b.ui.messageTexts().join('\n').toStdString();
                EXPECT_EQ(b.tree(), clean.tree);
                EXPECT_EQ(b.uploads.lines(), clean.uploads);
                EXPECT_EQ(b.deletedFiles().size(), op == Op::Delete ? 1 : 0);
            }
        }
        // Runs that succeeded in spite of the failure are not counted. Without this bound the test
        // would also pass if no step had ever failed.
        EXPECT_GT(runs, 15);
    }
}

TEST(EntryChangeTransaction, KilledAtAnyStepTheNextStartHasTheWholeOldOrTheWholeNewBlog) {
    for (const Op op : {Op::Update, Op::Delete}) {
        SCOPED_TRACE(nameOf(op));
        const Clean clean = cleanResult(op);
        FaultyBlog counting;
        counting.ops.resetCounts();
        ASSERT_TRUE(correct(counting.b, op));
        const FaultyFileOps counted = counting.ops;

        int completed = 0;
        int untouched = 0;
        for (const Step step :
             {Step::DataSync, Step::Link, Step::RenameNew, Step::Rename, Step::FolderSync}) {
            for (int n = 1; n <= counted.count(step); ++n) {
                SCOPED_TRACE(std::string(FaultyFileOps::name(step)) + " " + std::to_string(n));
                FaultyBlog f;
                PublishedBlog& b = f.b;
                const auto before = b.tree();
                // The child gets a copy of the memory but works in the same folder on disk. After
                // its death the parent sees the files as the child left them, while its own
                // messages, uploads and session are still those from before the correction.
                const pid_t child = ::fork();
                ASSERT_NE(child, -1);
                if (child == 0) {
                    f.ops.resetCounts();
                    // SIGKILL cannot be caught, so no destructor or other cleanup runs in the
                    // child after the chosen step.
                    f.ops.after = [step, n](Step done, int count) {
                        if (done == step && count == n)
                            ::kill(::getpid(), SIGKILL);
                    };
                    // The exit below is reached only if the nth step never came; the parent's
                    // check for SIGKILL then fails. It is _exit so that the child neither goes on
                    // with the tests nor destroys the fixture it shares a folder with.
                    correct(b, op);
                    ::_exit(3);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

                // The lock dies with its program; its file stays until the next lock.
                QFile::remove(b.path(BlogFolderLock::leafName()));
                const AddEntry::Recovered recovered = b.recoverAtStart();
                if (recovered == AddEntry::Recovered::Completed) {
                    ++completed;
                    EXPECT_EQ(b.tree(), clean.tree);
                    EXPECT_EQ(b.uploads.lines(), clean.uploads);
                    ASSERT_EQ(b.ui.messages.size(), 1);
                    EXPECT_TRUE(b.ui.messages[0].text.contains(
                        QLatin1String("had not been finished when Inkwick last stopped.  It has "
                                      "now been made")))
                        << b.ui.messages[0].text.toStdString();
                    // The entry being written in the editor is not taken for published.
                    EXPECT_NE(b.session.shortdate, QLatin1String("new"));
                    // With the journal gone, a further start finds nothing left to finish.
                    EXPECT_FALSE(b.exists(Transaction::journalLeaf()));
                } else {
                    ++untouched;
                    EXPECT_EQ(recovered, AddEntry::Recovered::Nothing);
                    EXPECT_EQ(b.tree(), before);
                    EXPECT_TRUE(b.ui.messages.isEmpty());
                    // A correction that was dropped leaves nothing in the way of making it again.
                    ASSERT_TRUE(correct(b, op));
                    EXPECT_EQ(b.tree(), clean.tree);
                }
            }
        }
        // Both outcomes have to occur, or one branch above would go untested. With 4 renames in
        // the counted run, for example, at least 4 of the killed runs must have been completed at
        // the next start.
        EXPECT_GE(completed, counted.count(Step::Rename));
        EXPECT_GT(untouched, 1);
    }
}
