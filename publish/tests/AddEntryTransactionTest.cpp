// SPDX-License-Identifier: GPL-3.0-or-later
// Add Entry as one transaction: every step of every file may fail, the program may be killed
// between any two renames, the disk may be full, the settings may not be saved; none of it
// may lose an entry, put one in twice, or leave the blog folder half changed.

#include "core/FileError.h"
#include "publish/AddEntry.h"
#include "publish/Transaction.h"
#include "publish/tests/AddEntryFixture.h"
#include "settings/SettingsFile.h"
#include "testsupport/FaultyFileOps.h"
#include "testsupport/SmallTmpfs.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace inkwick;
using namespace inkwick::test;
using Step = FaultyFileOps::Step;

namespace {

// A blog whose publishing goes through a fault-injecting file layer.
struct FaultyBlog : Blog {
    FaultyBlog() { ops.skipSyncs(true); }
    FaultyFileOps ops;
    PublishContext faulty{values, session, uploads, settings, tarrow, clock, ui, ops};

    // As the window runs the command: the next one hears whether the last left its journal.
    AddEntryResult addFaulty(const QString& entry) {
        AddEntry command(
            faulty, [this] { ++optionsOpened; },
            [this, &command] {
                ++sessionSaves;
                savedPublished = command.published();
                if (failSave)
                    throw FileError(QStringLiteral("/cfg/Inkwick.dat"), "No space left on device");
            });
        if (leftJournal)
            command.resumeAfterLeftJournal();
        const AddEntryResult result = command.run(entry);
        leftJournal = command.leftJournal();
        return result;
    }
    bool leftJournal = false;
    AddEntry::Recovered recoverAtStart() {
        AddEntry command(faulty, {}, [this] {
            ++sessionSaves;
            if (failSave)
                throw FileError(QStringLiteral("/cfg/Inkwick.dat"), "No space left on device");
        });
        return command.recover();
    }
    bool failSave = false;
};

int occurrences(const QByteArray& page, const QByteArray& what) {
    return page.count(what);
}

// The three shapes an Add Entry takes: the very first entry, one more in the month, and
// the first of a new month (which archives the index page).
enum class Shape { First, SameMonth, NewMonth };
const char* nameOf(Shape shape) {
    return shape == Shape::First       ? "first entry"
           : shape == Shape::SameMonth ? "same month"
                                       : "new month";
}

void prepare(FaultyBlog& b, Shape shape) {
    if (shape == Shape::First)
        return;
    b.beginEntry(2026, 11, 30);
    ASSERT_TRUE(b.addFaulty(QStringLiteral("<p>November</p>")).published);
    if (shape == Shape::SameMonth) {
        b.beginEntry(2026, 12, 1);
        ASSERT_TRUE(b.addFaulty(QStringLiteral("<p>December first</p>")).published);
    }
    b.uploads.clear();
    b.ui.messages.clear();
    b.sessionSaves = 0;
    b.ops.resetCounts();
    b.beginEntry(2026, 12, 17);
}

// The folder as a clean run of the same entry leaves it, for comparing a recovered one.
QMap<QString, QByteArray> cleanResult(Shape shape, QStringList* uploads = nullptr) {
    FaultyBlog b;
    prepare(b, shape);
    EXPECT_TRUE(b.addFaulty(QStringLiteral("<p>The entry</p>")).published);
    if (uploads)
        *uploads = b.uploads.lines();
    return b.tree();
}

const Step everyStep[] = {Step::Create,     Step::Write,  Step::DataSync,  Step::Chmod,
                          Step::Close,      Step::Rename, Step::RenameNew, Step::OpenFolder,
                          Step::FolderSync, Step::Link};

} // namespace

TEST(AddEntryTransaction, EveryFailingStepLeavesTheBlogAsItWasAndARetryPublishesOnce) {
    for (const Shape shape : {Shape::First, Shape::SameMonth, Shape::NewMonth}) {
        SCOPED_TRACE(nameOf(shape));
        QStringList cleanUploads;
        const auto published = cleanResult(shape, &cleanUploads);
        FaultyBlog counting;
        prepare(counting, shape);
        counting.ops.resetCounts();
        ASSERT_TRUE(counting.addFaulty(QStringLiteral("<p>The entry</p>")).published);
        const FaultyFileOps counted = counting.ops;

        int runs = 0;
        for (const Step step : everyStep) {
            for (int n = 1; n <= counted.count(step); ++n) {
                SCOPED_TRACE(std::string(FaultyFileOps::name(step)) + " " + std::to_string(n));
                FaultyBlog b;
                prepare(b, shape);
                const auto before = b.tree();
                b.ops.resetCounts();
                b.ops.failAt(step, n, step == Step::Write ? ENOSPC : EIO);
                const AddEntryResult r = b.addFaulty(QStringLiteral("<p>The entry</p>"));
                ++runs;
                // A failure after the last rename and folder sync (removing the old copies,
                // the journal) would not undo the entry; there is none to test then.
                if (r.published)
                    continue;
                EXPECT_TRUE(r.closingText.isEmpty());
                ASSERT_EQ(b.ui.messages.size(), 1);
                EXPECT_EQ(b.ui.messages[0].icon, MsgIcon::Critical);
                EXPECT_TRUE(b.ui.messages[0].text.contains(
                    QLatin1String("Nothing in the blog folder was changed.")))
                    << b.ui.messages[0].text.toStdString();
                EXPECT_EQ(b.tree(), before);
                EXPECT_TRUE(b.uploads.lines().isEmpty());
                EXPECT_EQ(b.sessionSaves, 0);

                // The cause gone, the same entry goes in once.
                b.ops.failAt(step, 0, 0);
                ASSERT_TRUE(b.addFaulty(QStringLiteral("<p>The entry</p>")).published);
                EXPECT_EQ(b.tree(), published);
                EXPECT_EQ(b.uploads.lines(), cleanUploads);
            }
        }
        EXPECT_GT(runs, 40);
    }
}

TEST(AddEntryTransaction, TheFilesAreMadeDurableTogetherBeforeTheJournalAndTheRenames) {
    // Every file is written before the first data sync waits, one data sync each and one for
    // the journal; the journal is in place, its folder entry synced, before the first rename;
    // the folder is synced once more after the last.
    for (const Shape shape : {Shape::SameMonth, Shape::NewMonth}) {
        SCOPED_TRACE(nameOf(shape));
        FaultyBlog b;
        prepare(b, shape);
        QList<Step> order;
        b.ops.after = [&order](Step done, int) { order.append(done); };
        ASSERT_TRUE(b.addFaulty(QStringLiteral("<p>The entry</p>")).published);
        // The archive is the old index page under a second name, not written again.
        const int written = int(b.uploads.lines().size()) - (shape == Shape::NewMonth ? 1 : 0);
        EXPECT_EQ(b.ops.count(Step::DataSync), written + 1);
        EXPECT_EQ(b.ops.count(Step::FolderSync), 2);
        const qsizetype firstSync = order.indexOf(Step::DataSync);
        const qsizetype journalInPlace = order.indexOf(Step::RenameNew);
        ASSERT_GE(firstSync, 0);
        EXPECT_GT(firstSync, order.lastIndexOf(Step::Write));
        EXPECT_GT(journalInPlace, order.lastIndexOf(Step::DataSync));
        EXPECT_GT(order.indexOf(Step::FolderSync), journalInPlace);
        EXPECT_GT(order.indexOf(Step::Rename), order.indexOf(Step::FolderSync));
        EXPECT_GT(order.lastIndexOf(Step::FolderSync), order.lastIndexOf(Step::Rename));
    }
}

TEST(AddEntryTransaction, KilledAtAnyStepTheNextStartHasTheWholeOldOrTheWholeNewBlog) {
    const Shape shape = Shape::NewMonth; // the most files, and an archive
    QStringList cleanUploads;
    const auto published = cleanResult(shape, &cleanUploads);
    FaultyBlog counting;
    prepare(counting, shape);
    const QString storedBefore = counting.settings.GetValue(lastBlogMonth);
    counting.ops.resetCounts();
    ASSERT_TRUE(counting.addFaulty(QStringLiteral("<p>The entry</p>")).published);
    const FaultyFileOps counted = counting.ops;

    int completed = 0;
    int untouched = 0;
    for (const Step step :
         {Step::DataSync, Step::Link, Step::RenameNew, Step::Rename, Step::FolderSync}) {
        for (int n = 1; n <= counted.count(step); ++n) {
            SCOPED_TRACE(std::string(FaultyFileOps::name(step)) + " " + std::to_string(n));
            FaultyBlog b;
            prepare(b, shape);
            const auto before = b.tree();
            const pid_t child = ::fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                b.ops.after = [step, n](Step done, int count) {
                    if (done == step && count == n)
                        ::kill(::getpid(), SIGKILL);
                };
                b.addFaulty(QStringLiteral("<p>The entry</p>"));
                ::_exit(3); // never reached when the kill point exists
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

            // The next start: the settings as they were on disk, the entry still under way.
            const AddEntry::Recovered recovered = b.recoverAtStart();
            if (recovered == AddEntry::Recovered::Completed) {
                ++completed;
                EXPECT_EQ(b.tree(), published);
                EXPECT_EQ(b.uploads.lines(), cleanUploads);
                EXPECT_EQ(b.settings.GetValue(lastBlogMonth), QLatin1String("2026_12"));
                EXPECT_EQ(b.session.shortdate, QLatin1String("new")); // no second publishing
                ASSERT_EQ(b.ui.messages.size(), 1);
                EXPECT_EQ(b.ui.messages[0].text,
                          QLatin1String("The entry for Thursday 17th December 2026 had not been "
                                        "fully added to the blog when Inkwick last stopped.  It "
                                        "has now been added, and its files are listed for "
                                        "upload."));
                EXPECT_EQ(b.sessionSaves, 1);
                EXPECT_FALSE(b.exists(Transaction::journalLeaf()));
            } else {
                ++untouched;
                EXPECT_EQ(recovered, AddEntry::Recovered::Nothing);
                EXPECT_EQ(b.tree(), before);
                EXPECT_EQ(b.settings.GetValue(lastBlogMonth), storedBefore);
                EXPECT_TRUE(b.ui.messages.isEmpty());
                // The entry is still under way, and goes in once.
                ASSERT_TRUE(b.addFaulty(QStringLiteral("<p>The entry</p>")).published);
                EXPECT_EQ(b.tree(), published);
            }
            EXPECT_EQ(occurrences(b.read(QStringLiteral("index.php")), "<p>The entry</p>"), 1);
            EXPECT_EQ(occurrences(b.read(QStringLiteral("2026_11.php")), "<p>November</p>"), 1);
        }
    }
    EXPECT_GE(completed, counted.count(Step::Rename));
    EXPECT_GT(untouched, 5);
}

TEST(AddEntryTransaction, AKillDuringTheRollbackGoesOnRollingBack) {
    // The fourth rename fails; the rollback is killed once it has marked the journal (rename
    // 5), or once it has put the index page back (rename 6). The next start must finish the
    // rollback, as the person was told, not complete the entry.
    const Shape shape = Shape::NewMonth;
    for (const int killAt : {5, 6}) {
        SCOPED_TRACE(killAt);
        FaultyBlog b;
        prepare(b, shape);
        const auto before = b.tree();
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            b.ops.failAt(Step::Rename, 4, EIO);
            b.ops.after = [killAt](Step done, int count) {
                if (done == Step::Rename && count == killAt)
                    ::kill(::getpid(), SIGKILL);
            };
            b.addFaulty(QStringLiteral("<p>The entry</p>"));
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        ASSERT_TRUE(b.exists(Transaction::journalLeaf()));

        EXPECT_EQ(b.recoverAtStart(), AddEntry::Recovered::RolledBack);
        EXPECT_EQ(b.tree(), before);
        ASSERT_EQ(b.ui.messages.size(), 1);
        EXPECT_EQ(b.ui.messages[0].text,
                  QLatin1String("The entry for Thursday 17th December 2026 had not been fully "
                                "added to the blog when Inkwick last stopped.  The blog folder "
                                "has been put back as it was before; the entry was not added."));
        ASSERT_TRUE(b.addFaulty(QStringLiteral("<p>The entry</p>")).published);
        EXPECT_EQ(b.tree(), cleanResult(shape));
    }
}

TEST(AddEntryTransaction, WithoutHardLinksTheEntryStillGoesInWhole) {
    // A file system without hard links: the archive is a copy, and nothing can be rolled back
    // once a page is replaced, so a failing rename is finished forward at the next start.
    const Shape shape = Shape::NewMonth;
    const auto published = cleanResult(shape);
    {
        FaultyBlog b;
        prepare(b, shape);
        b.ops.failAt(Step::Link, -1, EPERM);
        b.ops.noSwapping(true);
        ASSERT_TRUE(b.addFaulty(QStringLiteral("<p>The entry</p>")).published);
        EXPECT_EQ(b.tree(), published);
    }
    // The rest is finished at the next start, or by adding the entry again in the same run;
    // either way it goes in once.
    for (const bool sameRun : {false, true}) {
        SCOPED_TRACE(sameRun ? "added again" : "next start");
        FaultyBlog b;
        prepare(b, shape);
        b.ops.failAt(Step::Link, -1, EPERM);
        b.ops.noSwapping(true);
        b.ops.after = [&b](Step done, int count) {
            if (done == Step::Rename && count == 3) // two pages are in place, the third fails
                b.ops.failAt(Step::Rename, 4, EIO);
        };
        EXPECT_FALSE(b.addFaulty(QStringLiteral("<p>The entry</p>")).published);
        ASSERT_EQ(b.ui.messages.size(), 1);
        EXPECT_TRUE(b.ui.messages[0].text.contains(
            QLatin1String("The blog folder is set right when Inkwick next starts.")))
            << b.ui.messages[0].text.toStdString();
        b.ops.after = nullptr;
        b.ops.failAt(Step::Link, -1, EPERM);
        b.ui.messages.clear();
        if (sameRun) {
            ASSERT_TRUE(b.addFaulty(QStringLiteral("<p>The entry</p>")).published);
        } else {
            EXPECT_EQ(b.recoverAtStart(), AddEntry::Recovered::Completed);
        }
        EXPECT_EQ(b.tree(), published);
    }
}

TEST(AddEntryTransaction, WithoutSwappingTheReplacedPagesKeepHardLinksForTheRollback) {
    // A file system that cannot swap two names but has hard links: every rename that fails,
    // whichever it is, still leaves the blog as it was.
    const Shape shape = Shape::NewMonth;
    FaultyBlog counting;
    prepare(counting, shape);
    counting.ops.noSwapping(true);
    ASSERT_TRUE(counting.addFaulty(QStringLiteral("<p>The entry</p>")).published);
    EXPECT_EQ(counting.tree(), cleanResult(shape));
    EXPECT_GT(counting.ops.count(Step::Link), 1); // the archive, and each replaced page
    const int renames = counting.ops.count(Step::Rename);
    for (int n = 1; n <= renames; ++n) {
        SCOPED_TRACE(n);
        FaultyBlog b;
        prepare(b, shape);
        const auto before = b.tree();
        b.ops.noSwapping(true);
        b.ops.failAt(Step::Rename, n, EIO);
        if (b.addFaulty(QStringLiteral("<p>The entry</p>")).published)
            continue; // after the last page was in place
        EXPECT_EQ(b.tree(), before);
    }
}

TEST(AddEntryTransaction, TheStaleMonthNeverReplacesAnArchive) {
    // The first entry of December, then a crash after the archive rename, or a settings
    // file that cannot be saved, then the next entry of December.
    enum Interruption { KilledAfterArchive, SettingsNotSaved, SettingsFromBefore };
    for (const Interruption how : {KilledAfterArchive, SettingsNotSaved, SettingsFromBefore}) {
        SCOPED_TRACE(how);
        FaultyBlog b;
        prepare(b, Shape::NewMonth);
        const QByteArray november = b.read(QStringLiteral("index.php"));
        if (how == KilledAfterArchive) {
            const pid_t child = ::fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                b.ops.after = [](Step done, int count) {
                    if (done == Step::Rename && count == 1) // the archive is in place
                        ::kill(::getpid(), SIGKILL);
                };
                b.addFaulty(QStringLiteral("<p>Seventeenth</p>"));
                ::_exit(3);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status));
            ASSERT_EQ(b.read(QStringLiteral("2026_11.php")), november);
        } else {
            b.failSave = true;
            ASSERT_TRUE(b.addFaulty(QStringLiteral("<p>Seventeenth</p>")).published);
            // The next run reads the settings file as it was before.
            b.settings.SetValue(lastBlogMonth, QStringLiteral("2026_11"));
            b.failSave = false;
            if (how == SettingsFromBefore) { // and the journal is gone too
                ASSERT_TRUE(QFile::remove(b.path(Transaction::journalLeaf())));
            }
        }
        b.ui.messages.clear();
        b.uploads.clear();

        b.beginEntry(2026, 12, 18);
        const AddEntry::Recovered recovered = b.recoverAtStart();
        if (how == SettingsFromBefore) {
            EXPECT_EQ(recovered, AddEntry::Recovered::Nothing);
            const auto before = b.tree();
            EXPECT_FALSE(b.addFaulty(QStringLiteral("<p>Eighteenth</p>")).published);
            ASSERT_EQ(b.ui.messages.size(), 1);
            EXPECT_EQ(b.ui.messages[0].text,
                      QStringLiteral("The entry was not added: '%1' holds the entries of an "
                                     "earlier month and would be replaced.  The month stored in "
                                     "the settings (\"2026_11\") does not match the blog folder; "
                                     "please check the index page and the month pages.")
                          .arg(b.path(QStringLiteral("2026_11.php"))));
            EXPECT_EQ(b.tree(), before);
        } else {
            EXPECT_EQ(recovered, AddEntry::Recovered::Completed);
            EXPECT_EQ(b.settings.GetValue(lastBlogMonth), QLatin1String("2026_12"));
            b.ui.messages.clear();
            ASSERT_TRUE(b.addFaulty(QStringLiteral("<p>Eighteenth</p>")).published);
        }
        // November's archive is whole, and each December entry is in once.
        EXPECT_EQ(b.read(QStringLiteral("2026_11.php")), november);
        const QByteArray index = b.read(QStringLiteral("index.php"));
        EXPECT_EQ(occurrences(index, "<p>Seventeenth</p>"), 1);
        EXPECT_EQ(occurrences(index, "<p>Eighteenth</p>"), how == SettingsFromBefore ? 0 : 1);
        EXPECT_EQ(occurrences(index, "<p>November</p>"), 0);
    }
}

// A journal that start-up finished but could not remove (the settings could not be saved)
// is finished again by the next Add Entry, which then adds its own entry: that one is not
// taken for the one already in.
TEST(AddEntryTransaction, AnEarlierEntrysJournalDoesNotStandForTheNextEntry) {
    FaultyBlog b;
    prepare(b, Shape::SameMonth);
    b.failSave = true;
    ASSERT_TRUE(b.addFaulty(QStringLiteral("<p>Seventeenth</p>")).published);
    ASSERT_TRUE(b.exists(Transaction::journalLeaf()));
    EXPECT_EQ(b.recoverAtStart(), AddEntry::Recovered::Completed);
    ASSERT_TRUE(b.exists(Transaction::journalLeaf())); // the settings could not be saved
    EXPECT_EQ(b.session.shortdate, QLatin1String("new"));

    b.failSave = false;
    b.ui.messages.clear();
    b.beginEntry(2026, 12, 18);
    ASSERT_TRUE(b.addFaulty(QStringLiteral("<p>Eighteenth</p>")).published);
    const QByteArray index = b.read(QStringLiteral("index.php"));
    EXPECT_EQ(occurrences(index, "<p>Seventeenth</p>"), 1);
    EXPECT_EQ(occurrences(index, "<p>Eighteenth</p>"), 1);
    EXPECT_FALSE(b.exists(Transaction::journalLeaf()));
    // Told of the earlier entry, finished again, and nothing else.
    ASSERT_EQ(b.ui.messages.size(), 1);
    EXPECT_TRUE(b.ui.messages[0].text.startsWith(QStringLiteral("The entry for Thursday 17th")))
        << b.ui.messages[0].text.toStdString();
}

TEST(AddEntryTransaction, AFullDiskKeepsEveryPageAndTheSettingsAndSaysSo) {
    SmallTmpfs disk(512);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    Blog b;
    b.values.blog = disk.path() + QStringLiteral("/blog");
    ASSERT_TRUE(QDir().mkpath(b.values.blog));
    ASSERT_TRUE(b.add(QStringLiteral("<p>First</p>")).published);
    const QString datfile = disk.path() + QStringLiteral("/Inkwick.dat");
    b.settings.SaveFile(datfile);
    QFile saved(datfile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray settingsBytes = saved.readAll();
    saved.close();

    b.ui.messages.clear();
    b.uploads.clear();
    b.beginEntry(2026, 12, 18);
    const auto before = b.tree();
    disk.fill();

    const AddEntryResult r = b.add(QStringLiteral("<p>Second</p>"));
    EXPECT_FALSE(r.published);
    ASSERT_EQ(b.ui.messages.size(), 1);
    EXPECT_EQ(b.ui.messages[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(b.ui.messages[0].text.contains(QLatin1String("No space left on device")))
        << b.ui.messages[0].text.toStdString();
    EXPECT_EQ(b.tree(), before);
    EXPECT_TRUE(b.uploads.lines().isEmpty());

    b.settings.SetValue(QStringLiteral("RSSTitle"), QStringLiteral("A longer title than before"));
    EXPECT_THROW(b.settings.SaveFile(datfile), FileError);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), settingsBytes);
}

TEST(Transaction, ALaterWriteOfTheSameLeafWinsAndAnAbandonedOneLeavesNothing) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    {
        Transaction t(folder, FileOps::system());
        t.write(QStringLiteral("a.htm"), "first");
        t.write(QStringLiteral("a.htm"), "second");
        EXPECT_EQ(t.staged(QStringLiteral("a.htm")), QByteArray("second"));
        EXPECT_EQ(t.targets(), QStringList{"a.htm"});
        // Never committed.
    }
    EXPECT_TRUE(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    Transaction t(folder, FileOps::system());
    t.write(QStringLiteral("a.htm"), "first");
    t.write(QStringLiteral("a.htm"), "second");
    t.commit();
    t.finish();
    QFile a(folder + QStringLiteral("/a.htm"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "second");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"a.htm"});
}

// A program that writes without the folder's lock puts its journal in place while this one
// commits: the writer hears that another program is adding an entry, and the entry stays.
TEST(AddEntryTransaction, AnotherProgramsJournalInTheWayIsSaidAndNothingChanges) {
    FaultyBlog b;
    ASSERT_TRUE(b.add(QStringLiteral("<p>first</p>")).published);
    b.beginEntry(2026, 12, 18);
    const QByteArray others("inkwick-journal 1\nend\n");
    bool planted = false;
    b.ops.after = [&](Step step, int) {
        if (step == Step::DataSync && !planted) {
            planted = true;
            b.write(Transaction::journalLeaf(), others);
        }
    };
    QMap<QString, QByteArray> expected = b.tree();
    expected.insert(Transaction::journalLeaf(), others);
    b.ui.messages.clear();

    EXPECT_FALSE(b.addFaulty(QStringLiteral("<p>second</p>")).published);
    EXPECT_FALSE(b.leftJournal); // the journal in the way is not this entry's
    EXPECT_EQ(b.tree(), expected);
    ASSERT_EQ(b.ui.messages.size(), 1);
    const QString text = b.ui.messages[0].text;
    EXPECT_TRUE(text.contains(QLatin1String("another program is adding an entry to this blog")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("The entry stays in the editor")))
        << text.toStdString();
}
