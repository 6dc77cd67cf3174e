// SPDX-License-Identifier: LGPL-2.1-or-later
#include <tarrow/Tarrow.h>

#include "MountTable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using tarrow::Tarrow;

// A folder with one file, one subfolder and links to both kinds and to nothing.
class FileFunctions : public ::testing::Test {
protected:
    // Runs before each test, so every test gets its own fresh folder and may add to it freely. An
    // ASSERT that fails here keeps the test body from running, because the paths below would then
    // mean nothing.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QFile file(path("file.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text\n");
        file.close();
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
        ASSERT_TRUE(QFile::link(path("file.txt"), path("to-file")));
        ASSERT_TRUE(QFile::link(path("sub"), path("to-sub")));
        // A symbolic link can be made to a name that does not exist. This one gives the tests a
        // path that is there as a link but leads nowhere.
        ASSERT_TRUE(QFile::link(path("gone"), path("dangling")));
    }

    // Joins with a plain slash and cleans nothing up, so leaves such as "sub/" or "to-b/../f.txt"
    // reach the tested functions exactly as written.
    QString path(const QString& leaf) const { return m_dir.path() + '/' + leaf; }

    // Deletes the folder and all that the test put into it when the fixture object is destroyed.
    QTemporaryDir m_dir;
    const Tarrow m_tarrow{};
};

TEST_F(FileFunctions, ExistenceOfFilesAndFolders) {
    // A path with the two answers expected for it, from FExists and from DirExists. No row has
    // both true, and a path that names nothing has both false.
    struct Case {
        QString path;
        bool file;
        bool folder;
    };
    // Links count as what they lead to, so "to-sub" is a folder and "dangling" is neither. A
    // closing slash is accepted behind a folder but not behind a file: "file.txt/" is expected to
    // be neither as well.
    const Case cases[] = {
        {path("file.txt"), true, false},
        {path("sub"), false, true},
        {path("sub/"), false, true},
        {path("to-file"), true, false},
        {path("to-sub"), false, true},
        {path("dangling"), false, false},
        {path("missing"), false, false},
        {path("file.txt/"), false, false},
        {"", false, false},
        // A NUL would cut the path short at the system and name the file before it.
        {path("file.txt") + QChar(0) + "junk", false, false},
        {path("sub") + QChar(0) + "junk", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_tarrow.FExists(c.path), c.file) << c.path.toStdString();
        EXPECT_EQ(m_tarrow.DirExists(c.path), c.folder) << c.path.toStdString();
    }
}

TEST_F(FileFunctions, DExistsKnowsOnlyMountedFileSystems) {
    // A link to a mount point has to count as that mount point, while the ordinary folders below
    // are readable too and still must give NotMounted.
    ASSERT_TRUE(QFile::link("/", path("to-root")));
    using enum tarrow::MountState;
    const std::pair<QString, tarrow::MountState> cases[] = {
        {"/", Readable},
        {"/proc", Readable},
        {"/proc/", Readable},
        {path("to-root"), Readable},
        {m_dir.path(), NotMounted},
        {path("sub"), NotMounted},
        {path("file.txt"), NotMounted},
        {path("missing"), NotMounted},
        {"C:", NotMounted},
        {"C:\\", NotMounted},
        {"", NotMounted},
        {QStringLiteral("/") + QChar(0), NotMounted},
    };
    // DExists is compared as a plain number, hence the cast of the expected state.
    for (const auto& [drive, expected] : cases)
        EXPECT_EQ(m_tarrow.DExists(drive), static_cast<int>(expected)) << drive.toStdString();
}

TEST(MountTable, ParsesMountPointsAndDecodesEscapes) {
    // The lines have the layout of /proc/self/mountinfo, where the fifth field is the mount point.
    // Besides good lines there are one that ends after four fields, an empty one, and a last one
    // without a line break.
    const QByteArray text = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                            "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                            "60 28 8:17 / /media/My\\040Disk rw - vfat /dev/sdb1 rw\n"
                            "61 28 8:18 / /mnt/a\\011b\\012c\\134d rw - ext4 /dev/sdb2 rw\n"
                            "62 28 8:19 / /mnt/odd\\04 rw - ext4 /dev/sdb3 rw\n"
                            "63 28 8:20 /\n"
                            "\n"
                            "64 28 8:21 / /last rw - ext4 /dev/sdb4 rw";
    // Results keep the order of the text. Three octal digits behind a backslash stand for one
    // byte: \040 is 32, a blank, and \134 is 92, the backslash itself. "\04" has only two digits
    // and stays as it is. The line with four fields and the empty line add nothing, but the
    // unterminated last line counts.
    const QList<QByteArray> expected = {"/proc",        "/",    "/media/My Disk", "/mnt/a\tb\nc\\d",
                                        "/mnt/odd\\04", "/last"};
    EXPECT_EQ(tarrow::MountTable::parse(text), expected);
    EXPECT_TRUE(tarrow::MountTable::parse("").isEmpty());
}

TEST_F(FileFunctions, NamesAndPathsAreTheLongOnes) {
    const QString folder = m_dir.path();
    EXPECT_EQ(m_tarrow.ShortFile(path("file.txt")), "file.txt");
    EXPECT_EQ(m_tarrow.ShortFileLocation(path("file.txt")), folder);
    EXPECT_EQ(m_tarrow.ShortPath(path("file.txt")), folder + "/file.txt");
    // Doubled separators, "." and ".." must all be gone from the result, not just passed through.
    EXPECT_EQ(m_tarrow.ShortPath(folder + "//sub/.././file.txt"), folder + "/file.txt");
    EXPECT_EQ(m_tarrow.ShortFolder(path("sub/")), folder + "/sub");
    // The closing slash is dropped from "sub/" above, but the root consists of nothing else and
    // must keep its own.
    EXPECT_EQ(m_tarrow.ShortFolder("/"), "/");

    // Relative paths are taken from the current folder.
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process. The three results are therefore collected
    // first and the old folder is set again before anything is compared.
    ASSERT_TRUE(QDir::setCurrent(path("sub")));
    const QString location = m_tarrow.ShortFileLocation("../file.txt");
    const QString shortPath = m_tarrow.ShortPath("../file.txt");
    const QString shortFolder = m_tarrow.ShortFolder(".");
    QDir::setCurrent(before);
    // The system reports the current folder with links resolved, so the expected paths are put
    // into canonical form too. Otherwise a temporary folder reached through a link would fail the
    // comparison.
    EXPECT_EQ(location, QDir(folder).canonicalPath());
    EXPECT_EQ(shortPath, QDir(folder).canonicalPath() + "/file.txt");
    EXPECT_EQ(shortFolder, QDir(path("sub")).canonicalPath());

    // ".." behind a link leads to the parent of what the link names, as the system goes.
    ASSERT_TRUE(QDir(folder).mkpath("a/b"));
    // This copy exists only inside "a". Shortening "to-b/../f.txt" as mere text would give "f.txt"
    // in the outer folder, where there is no such file, so only following the link first can find
    // it.
    ASSERT_TRUE(QFile::copy(path("file.txt"), path("a/f.txt")));
    ASSERT_TRUE(QFile::link(path("a/b"), path("to-b")));
    const QString a = QDir(path("a")).canonicalPath();
    EXPECT_EQ(m_tarrow.ShortPath(path("to-b/../f.txt")), a + "/f.txt");
    EXPECT_EQ(m_tarrow.ShortFileLocation(path("to-b/../f.txt")), a);
    EXPECT_EQ(m_tarrow.ShortFolder(path("to-b/..")), a);

    // A lone surrogate names no file, not the one named with the replacement character.
    ASSERT_TRUE(QFile::copy(path("file.txt"), path(QString(QChar(0xFFFD)))));
    // An encoder that writes U+FFFD in place of the lone surrogate would arrive at the copy just
    // made and wrongly report a file.
    EXPECT_FALSE(m_tarrow.FExists(path(QString(QChar(0xDC00)))));
}

// The location "/" already ends in a separator. Joining it with the name as for other folders
// would give "//name".
TEST_F(FileFunctions, ShortPathInTheRootHasOneSeparator) {
    // Tests cannot write into "/", so take a file that is there already.
    const QFileInfoList files = QDir("/").entryInfoList(QDir::Files | QDir::Hidden);
    if (files.isEmpty())
        GTEST_SKIP() << "no file directly in /";
    const QString name = files.first().fileName();
    EXPECT_EQ(m_tarrow.ShortFileLocation("/" + name), "/");
    EXPECT_EQ(m_tarrow.ShortPath("/" + name), "/" + name);
    EXPECT_EQ(m_tarrow.ShortFile("/" + name), name);
}

TEST_F(FileFunctions, FailuresCarryTheSystemsReasonAndThePath) {
    using Call = std::function<void(const QString&)>;
    // Each row holds a label for messages, the call, the path and the expected errno value. The
    // lambdas drop the results, which gives functions of different return types one signature. A
    // path that runs through a file, as "file.txt/x", gives ENOTDIR, a folder where a file is
    // wanted gives EISDIR, and the dangling link counts as missing.
    const std::tuple<const char*, Call, QString, int> cases[] = {
        {"ShortFile", [&](const QString& p) { m_tarrow.ShortFile(p); }, path("missing"), ENOENT},
        {"ShortFileLocation", [&](const QString& p) { m_tarrow.ShortFileLocation(p); },
         path("missing"), ENOENT},
        {"ShortPath", [&](const QString& p) { m_tarrow.ShortPath(p); }, path("missing"), ENOENT},
        {"ShortFolder", [&](const QString& p) { m_tarrow.ShortFolder(p); }, path("missing"),
         ENOENT},
        {"FileCreated", [&](const QString& p) { m_tarrow.FileCreated(p); }, path("missing"),
         ENOENT},
        {"FileAccessed", [&](const QString& p) { m_tarrow.FileAccessed(p); }, path("dangling"),
         ENOENT},
        {"FileModified", [&](const QString& p) { m_tarrow.FileModified(p); }, path("missing"),
         ENOENT},
        {"FileModified", [&](const QString& p) { m_tarrow.FileModified(p); }, "", ENOENT},
        {"FileModified", [&](const QString& p) { m_tarrow.FileModified(p); }, path("file.txt/x"),
         ENOTDIR},
        {"FolderCreated", [&](const QString& p) { m_tarrow.FolderCreated(p); }, path("missing"),
         ENOENT},
        {"FileModified of a folder", [&](const QString& p) { m_tarrow.FileModified(p); },
         path("sub"), EISDIR},
        {"ShortFile of a folder", [&](const QString& p) { m_tarrow.ShortFile(p); }, path("sub"),
         EISDIR},
        {"FolderCreated of a file", [&](const QString& p) { m_tarrow.FolderCreated(p); },
         path("file.txt"), ENOTDIR},
        {"ShortFolder of a file", [&](const QString& p) { m_tarrow.ShortFolder(p); },
         path("file.txt"), ENOTDIR},
    };
    for (const auto& [what, call, target, error] : cases) {
        try {
            call(target);
            // Reached only if the call threw nothing. The failure is recorded without leaving the
            // test, so the remaining rows still run.
            ADD_FAILURE() << what << " of " << target.toStdString() << " did not fail";
        } catch (const tarrow::Error& e) {
            EXPECT_EQ(e.number(), quint32(error)) << what;
            // The description is the path as the caller gave it, a colon and a blank, then the
            // system's text for the number, so an empty path leaves ": " at the front.
            EXPECT_EQ(e.description(), target + ": " + QString::fromLocal8Bit(std::strerror(error)))
                << what;
            // The narrow text must say the same in UTF-8, which is what fromStdString decodes.
            EXPECT_EQ(QString::fromStdString(e.what()), e.description()) << what;
        }
    }
}

TEST_F(FileFunctions, DatesAreTheFileSystemsOwn) {
    const qint64 accessed = 981173106789;  // 2001-02-03 04:05:06.789 UTC
    const qint64 modified = 1276500000123; // 2010-06-14
    const QByteArray native = QFile::encodeName(path("file.txt"));
    // The first entry is the access time, the second the modification time. 981173106789 splits
    // into 981173106 seconds and 789000456 nanoseconds; the extra 456 are finer than a millisecond
    // and must vanish from the result, not round it up.
    const timespec times[2] = {{accessed / 1000, (accessed % 1000) * 1000000 + 456},
                               {modified / 1000, (modified % 1000) * 1000000}};
    // SetUp made the file and the folder shortly before this line, so the lower bound lies five
    // seconds back. Both bounds also leave room for a file system clock that is coarser than this
    // one.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    // Setting these times also moves the file's last status change to now, which keeps that value
    // between the two bounds.
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0) << std::strerror(errno);
    const QDateTime after = QDateTime::currentDateTime().addSecs(5);

    EXPECT_EQ(m_tarrow.FileAccessed(path("file.txt")), QDateTime::fromMSecsSinceEpoch(accessed));
    EXPECT_EQ(m_tarrow.FileModified(path("file.txt")), QDateTime::fromMSecsSinceEpoch(modified));
    // Asked through a link, the answer is the time of the file behind it. The link's own time
    // would be that of SetUp.
    EXPECT_EQ(m_tarrow.FileModified(path("to-file")), QDateTime::fromMSecsSinceEpoch(modified));
    // Made just now, whether the system reports its birth or its last status change.
    const QDateTime created = m_tarrow.FileCreated(path("file.txt"));
    EXPECT_GE(created, before);
    EXPECT_LE(created, after);
    const QDateTime folderCreated = m_tarrow.FolderCreated(path("sub"));
    EXPECT_GE(folderCreated, before);
    EXPECT_LE(folderCreated, after);

    // A time stamp too far off to count in milliseconds is held at the farthest that can be
    // counted. tmpfs keeps any; elsewhere the system may refuse such a time.
    if (!QFileInfo::exists("/dev/shm"))
        return;
    QTemporaryDir memory("/dev/shm/tarrow-test-XXXXXX");
    ASSERT_TRUE(memory.isValid());
    QFile far(memory.filePath("far"));
    ASSERT_TRUE(far.open(QIODevice::WriteOnly));
    far.close();
    // With a 64-bit time_t the maximum is about 9.2e18, so a hundredth is 9.2e16 seconds. That is
    // 9.2e19 milliseconds, ten times more than a qint64 can hold. Access lies in the far future,
    // modification in the far past.
    const timespec farOff[2] = {{std::numeric_limits<time_t>::max() / 100, 0},
                                {std::numeric_limits<time_t>::min() / 100, 0}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(far.fileName()).constData(), farOff, 0) != 0)
        return;
    // A multiplication that wrapped round could land on the wrong side of the present. Only the
    // side is checked, not the exact limit.
    EXPECT_GT(m_tarrow.FileAccessed(far.fileName()), QDateTime::currentDateTime());
    EXPECT_LT(m_tarrow.FileModified(far.fileName()), QDateTime::fromSecsSinceEpoch(0));
}

// This program has no QGuiApplication, so no picture can exist; Qt itself would abort.
TEST(Icons, WithoutAGuiApplicationAreAnError) {
    const Tarrow tarrow;
    for (const bool big : {false, true}) {
        try {
            // No file of this name is made here. The expected number is the one for the missing
            // application, not an errno value about the file.
            big ? tarrow.GetBigIcon("notes.txt") : tarrow.GetSmallIcon("notes.txt");
            ADD_FAILURE() << "a picture without a QGuiApplication";
        } catch (const tarrow::Error& e) {
            EXPECT_EQ(e.number(), tarrow::Error::NoGuiApplication);
        }
    }
}

} // namespace
