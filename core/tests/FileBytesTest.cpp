// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FileBytes.h"
#include "core/EntryFile.h"
#include "core/FileError.h"
#include "testsupport/FaultyFileOps.h"
#include "testsupport/SmallTmpfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace inkwick;
using inkwick::test::FaultyFileOps;
using Step = FaultyFileOps::Step;

namespace {

// Checks that a file is replaced whole or left as it was, by running the writers against a
// FaultyFileOps that counts steps, fails a chosen one, shortens writes or calls a hook after a
// step. The tests then compare the bytes and the folder's full listing, so a leftover temporary
// file shows as well. The last test repeats the check on a small file system that is really full.
QByteArray bytesOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll();
}

// The ASSERTs end only this helper, not the test that called it.
void putBytes(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Temporary names begin with a dot and dangling links count as system entries, so both filters are
// needed for a leftover to show up. Sorting by name lets callers compare with a fixed list.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Each test gets its own folder and its own step counters, so no count or planned failure carries
// over.
class FileBytesTest : public ::testing::Test {
protected:
    QString path(const QString& leaf) const { return dir.filePath(leaf); }
    QTemporaryDir dir;
    FaultyFileOps ops;
};

TEST_F(FileBytesTest, EveryFailingStepKeepsTheOldFileAndNamesFileAndReason) {
    const struct {
        Step step;
        int error;
    } cases[] = {{Step::Create, EACCES},     {Step::Write, ENOSPC},  {Step::Chmod, EPERM},
                 {Step::DataSync, EIO},      {Step::Close, EIO},     {Step::Rename, EIO},
                 {Step::OpenFolder, EMFILE}, {Step::FolderSync, EIO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(FaultyFileOps::name(c.step));
        putBytes(path("index.php"), "old page");
        // The counters run on from case to case; without the reset, failing occurrence 1 of a step
        // that an earlier case had already reached would not mean the coming one.
        ops.resetCounts();
        ops.failAt(c.step, 1, c.error);
        try {
            writeFileBytes(QByteArray(40000, 'n'), path("index.php"), ops);
            ADD_FAILURE() << "the failure went unreported";
        } catch (const FileError& e) {
            // The error names the page the caller asked for, not the temporary file on which the
            // step failed.
            EXPECT_EQ(e.file(), path("index.php"));
            EXPECT_EQ(e.reason(), qt_error_string(c.error));
        }
        // Only a failing folder sync comes after the page is in place; it is reported all
        // the same, since the rename may not survive a power cut.
        const bool replaced = c.step == Step::OpenFolder || c.step == Step::FolderSync;
        EXPECT_EQ(bytesOf(path("index.php")), replaced ? QByteArray(40000, 'n') : "old page");
        // Holds for every step: before the rename the temporary file has to be removed, after it
        // there is none.
        EXPECT_EQ(entriesOf(dir.path()), QStringList{"index.php"});
    }
}

TEST_F(FileBytesTest, ShortWritesAreCarriedOnAndTheFolderIsSyncedOnce) {
    QByteArray page;
    for (int i = 0; i < 5000; ++i)
        page += QByteArray::number(i) + ' ';
    ops.limitWrites(1000);
    writeFileBytes(page, path("index.php"), ops);
    EXPECT_EQ(bytesOf(path("index.php")), page);
    EXPECT_EQ(ops.count(Step::DataSync), 1);
    EXPECT_EQ(ops.count(Step::FolderSync), 1);
    // The page is 23890 bytes (20 + 270 + 3600 + 20000), so writes of at most 1000 take at least
    // 24 calls, more than the quotient 23.
    EXPECT_GT(ops.count(Step::Write), page.size() / 1000);
}

TEST_F(FileBytesTest, PiecesAreWrittenWholeWhereverAShortWriteEnds) {
    // Empty pieces, pieces shorter than a write and one longer than several.
    const QByteArray a(3, 'a'), b(2500, 'b'), c(1, 'c'), d(999, 'd');
    const BytePieces pieces{a, QByteArrayView(), b, c, QByteArrayView(), d};
    const QByteArray whole = a + b + c + d;
    // The pieces add up to 3503 bytes. A limit of 2 stops inside the first piece, 1000 stops
    // inside the long one, and 2503 ends exactly where the long piece does, so the next write must
    // start at a fresh piece. 0 lifts the limit.
    for (const size_t limit : {size_t(1), size_t(2), size_t(1000), size_t(2503), size_t(0)}) {
        SCOPED_TRACE(limit);
        ops.limitWrites(limit);
        ops.resetCounts();
        TempFile(pieces, path("index.php"), ops).renameIntoPlace();
        EXPECT_EQ(bytesOf(path("index.php")), whole);
        if (limit == 0) {
            EXPECT_EQ(ops.count(Step::Write), 1); // all pieces in one call
        }
    }
}

TEST_F(FileBytesTest, ReplacingKeepsPermissionsAndALinkStaysALink) {
    putBytes(path("real.php"), "old");
    // 0640 has to be carried over to the new file, since the rename puts a different file under
    // the name.
    ASSERT_EQ(::chmod(QFile::encodeName(path("real.php")).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(path("real.php"), path("page.php")));
    writeFileBytes("new", path("page.php"));
    EXPECT_EQ(QFileInfo(path("page.php")).symLinkTarget(), path("real.php"));
    EXPECT_EQ(bytesOf(path("real.php")), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("real.php")).constData(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FileBytesTest, NewFileNeverTakesAUsedNameNorGoesThroughALink) {
    putBytes(path("used.jpg"), "old picture");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));
    ASSERT_TRUE(QFile::link(path("outside/victim.jpg"), path("dangling.jpg")));
    ASSERT_TRUE(QFile::link(path("used.jpg"), path("linked.jpg")));
    // A taken name is answered with false, not an exception, whether a file, a folder or a link
    // holds it.
    for (const char* leaf : {"used.jpg", "folder.jpg", "dangling.jpg", "linked.jpg"}) {
        SCOPED_TRACE(leaf);
        EXPECT_FALSE(writeNewFileBytes("new picture", path(leaf), ops));
    }
    EXPECT_EQ(bytesOf(path("used.jpg")), "old picture");
    EXPECT_FALSE(QFile::exists(path("outside/victim.jpg")));

    EXPECT_TRUE(writeNewFileBytes("new picture", path("free.jpg"), ops));
    EXPECT_EQ(bytesOf(path("free.jpg")), "new picture");
    EXPECT_EQ(entriesOf(dir.path()),
              (QStringList{"dangling.jpg", "folder.jpg", "free.jpg", "linked.jpg", "used.jpg"}));

    // A name that turns up between the check and the rename is not replaced either.
    ops.after = [&](Step step, int) {
        if (step == Step::DataSync)
            putBytes(path("race.jpg"), "theirs");
    };
    EXPECT_FALSE(writeNewFileBytes("mine", path("race.jpg"), ops));
    EXPECT_EQ(bytesOf(path("race.jpg")), "theirs");
    // Otherwise the next data sync would write race.jpg again.
    ops.after = nullptr;

    // The counter has not been reset since the earlier writes, so the next write is the current
    // count plus one.
    ops.failAt(Step::Write, ops.count(Step::Write) + 1, ENOSPC);
    EXPECT_THROW(writeNewFileBytes("new", path("full.jpg"), ops), FileError);
    EXPECT_FALSE(QFile::exists(path("full.jpg")));
    // The five entries listed above and race.jpg.
    EXPECT_EQ(entriesOf(dir.path()).size(), 6); // no temporary file either
}

TEST_F(FileBytesTest, StaleTemporaryFilesAreRemovedAndNothingElse) {
    // Near misses of the temporary name pattern: each lacks the leading dot, the .tmp ending or
    // the parts between.
    const QStringList keep = {"index.php", ".inkwick-journal", "page.tmp", ".inkwick-.tmp",
                              "inkwick-x.a.tmp"};
    for (const QString& leaf : keep)
        putBytes(path(leaf), "x");
    putBytes(path(".inkwick-index.php.Ab12Cd.tmp"), "half a page");
    putBytes(path(".inkwick-rss.xml.zz99zz.tmp"), "");
    // A dangling link with a matching name is removed itself, though its target does not exist;
    // the folder made next stays despite its matching name.
    ASSERT_TRUE(QFile::link(path("gone"), path(".inkwick-link.aaaaaa.tmp")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(".inkwick-dir.aaaaaa.tmp"));

    QStringList removed = removeStaleTemporaryFiles(dir.path());
    // The test relies on no particular order in the returned list.
    removed.sort();
    EXPECT_EQ(removed, (QStringList{".inkwick-index.php.Ab12Cd.tmp", ".inkwick-link.aaaaaa.tmp",
                                    ".inkwick-rss.xml.zz99zz.tmp"}));
    QStringList left = keep;
    left << ".inkwick-dir.aaaaaa.tmp";
    left.sort();
    EXPECT_EQ(entriesOf(dir.path()), left);
    EXPECT_TRUE(removeStaleTemporaryFiles(path("no such folder")).isEmpty());
}

TEST_F(FileBytesTest, TheTemporaryFileIsNamedAfterItsTarget) {
    QString seen;
    // At the data sync the temporary file is the folder's only entry, so the joined listing is
    // just its name.
    ops.after = [&](Step step, int) {
        if (step == Step::DataSync)
            seen = entriesOf(dir.path()).join(',');
    };
    writeFileBytes("x", path("header.php"), ops);
    EXPECT_TRUE(isTemporaryName(seen)) << seen.toStdString();
    EXPECT_TRUE(seen.startsWith(".inkwick-header.php.")) << seen.toStdString();

    // The longest names the system takes, counted in bytes: 255 of ASCII, 81 characters of
    // three bytes each and a ".php".
    for (const QString& leaf : {QString(251, QLatin1Char('a')) + QStringLiteral(".php"),
                                QString(81, QChar(0x4E2D)) + QStringLiteral(".php")}) {
        writeFileBytes("long", path(leaf), ops);
        EXPECT_EQ(bytesOf(path(leaf)), "long") << leaf.size();
    }
}

TEST(FullDiskTest, PagesAndTheSavedEntryKeepTheirOldBytes) {
    inkwick::test::SmallTmpfs disk(256);
    // Where the file system cannot be mounted the test is skipped with the reason, not failed.
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    const QString page = disk.path() + QStringLiteral("/index.php");
    const QString draft = disk.path() + QStringLiteral("/Inkwick.htm");
    putBytes(page, QByteArray(2000, 'p'));
    writeEntryFile(QStringLiteral("a draft of 3 KB ") + QString(3000, QLatin1Char('d')), draft);
    const QByteArray draftBefore = bytesOf(draft);
    // Both files must be written before this, as nothing more fits afterwards.
    disk.fill();

    // Small writes are the ones a buffered writer reports as done on a full disk.
    for (const qsizetype size :
         {qsizetype(100), qsizetype(3000), qsizetype(16000), qsizetype(200000)}) {
        SCOPED_TRACE(size);
        try {
            writeFileBytes(QByteArray(size, 'n'), page);
            ADD_FAILURE() << "written on a full disk";
        } catch (const FileError& e) {
            EXPECT_EQ(e.reason(), qt_error_string(ENOSPC));
        }
        EXPECT_THROW(writeEntryFile(QString(size, QLatin1Char('e')), draft), FileError);
        EXPECT_EQ(bytesOf(page), QByteArray(2000, 'p'));
        EXPECT_EQ(bytesOf(draft), draftBefore);
        // filler is what filling the disk left; a temporary file from a failed write would stand
        // beside it and take up space.
        EXPECT_EQ(entriesOf(disk.path()), (QStringList{"Inkwick.htm", "filler", "index.php"}));
    }
}

} // namespace
