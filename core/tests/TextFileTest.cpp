// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TextFile.h"
#include "core/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace inkwick;

namespace {

class TextFileTest : public ::testing::Test {
protected:
    QString path(const QString& leaf) const { return dir.filePath(leaf); }

    static QByteArray bytesOf(const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }
    static void putBytes(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Everything in the folder, so a test can tell that no temporary file was left.
    QStringList entries() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
};

TEST_F(TextFileTest, EveryByteReadsAsItsCharacterAndWritesBackIdentical) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    all.append("\r\n\n\r"); // line breaks of every kind stay as they are
    putBytes(path("in.bin"), all);

    const QString text = GetFileContents(path("in.bin"));
    ASSERT_EQ(text.size(), all.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        ASSERT_EQ(text.at(i).unicode(), static_cast<unsigned char>(all.at(i))) << "at " << i;

    WriteFileContents(text, path("out.bin"));
    EXPECT_EQ(bytesOf(path("out.bin")), all);
}

TEST_F(TextFileTest, CharactersAboveLatin1AreWrittenAsNumericReferences) {
    // An emoji (a surrogate pair) is one reference, a CJK character another; é stays a byte.
    WriteFileContents(QStringLiteral("a\U0001F600\u4E2D\u00E9\u20AC&#1;"), path("p.htm"));
    EXPECT_EQ(bytesOf(path("p.htm")), QByteArray("a&#128512;&#20013;\xE9&#8364;&#1;"));
}

TEST_F(TextFileTest, MissingFileReadsEmptyAndIsNotCreated) {
    EXPECT_TRUE(GetFileContents(path("rss.xml")).isEmpty());
    EXPECT_FALSE(QFile::exists(path("rss.xml")));
}

TEST_F(TextFileTest, ShorterTextOverLongerFileLeavesOnlyTheNewText) {
    WriteFileContents(QString(5000, QLatin1Char('x')), path("index.php"));
    WriteFileContents(QStringLiteral("short"), path("index.php"));
    EXPECT_EQ(bytesOf(path("index.php")), QByteArray("short"));
    WriteFileContents(QString(), path("index.php"));
    EXPECT_EQ(QFileInfo(path("index.php")).size(), 0);
}

TEST_F(TextFileTest, ReplaceKeepsTheOldFilesPermissions) {
    putBytes(path("page.php"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("page.php")).constData(), 0604), 0);
    WriteFileContents(QStringLiteral("new"), path("page.php"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("page.php")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(bytesOf(path("page.php")), QByteArray("new"));
}

TEST_F(TextFileTest, FailuresNameTheFile) {
    // Targets that nobody may write, root included: a folder that does not exist, a folder
    // standing where the file should be, and a file of the kernel's own.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const QString targets[] = {path("missing/page.php"), path("folder"),
                               QStringLiteral("/proc/version")};
    for (const QString& target : targets) {
        try {
            WriteFileContents(QStringLiteral("text"), target);
            ADD_FAILURE() << "no error writing " << target.toStdString();
        } catch (const FileError& e) {
            EXPECT_EQ(e.file(), target);
            EXPECT_FALSE(e.reason().isEmpty());
            EXPECT_TRUE(e.message().contains(target));
        }
    }
    EXPECT_THROW(GetFileContents(path("folder")), FileError);
    EXPECT_EQ(entries(), QStringList{"folder"}); // and no temporary file stays behind
}

TEST_F(TextFileTest, ReadOnlyFileIsRefusedForAnOrdinaryUser) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file whatever its mode; the refusal is shown "
                        "above with targets root cannot write either";
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    putBytes(path("locked/page.php"), "old");
    ::chmod(QFile::encodeName(path("locked")).constData(), 0500);
    EXPECT_THROW(WriteFileContents(QStringLiteral("new"), path("locked/page.php")), FileError);
    ::chmod(QFile::encodeName(path("locked")).constData(), 0700);
    EXPECT_EQ(bytesOf(path("locked/page.php")), QByteArray("old"));
}

TEST_F(TextFileTest, WriteFailingPartWayLeavesTheOldFileWhole) {
    // A child process may write at most 4 KiB per file; the larger text fails part-way
    // through, after the temporary file was begun and before it could replace the page.
    const QByteArray old(10000, 'o');
    putBytes(path("index.php"), old);

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int code = 1; // written although it cannot have been
        try {
            WriteFileContents(QString(100000, QLatin1Char('n')), path("index.php"));
        } catch (const FileError& e) {
            code = e.file() == path("index.php") ? 0 : 2;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(bytesOf(path("index.php")), old);
    EXPECT_EQ(entries(), QStringList{"index.php"});
}

TEST_F(TextFileTest, CopyIsByteForByteAndNamesAMissingSource) {
    const QByteArray png("\x89PNG\r\n\x1a\n\0\xff", 10);
    putBytes(path("rss.png"), png);
    CopyFileContents(path("rss.png"), path("copy.png"));
    EXPECT_EQ(bytesOf(path("copy.png")), png);

    try {
        CopyFileContents(path("gone.css"), path("blog.css"));
        ADD_FAILURE() << "copied a file that does not exist";
    } catch (const FileError& e) {
        EXPECT_EQ(e.file(), path("gone.css"));
    }
    EXPECT_FALSE(QFile::exists(path("blog.css")));
}

} // namespace
