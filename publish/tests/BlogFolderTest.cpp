// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/BlogFolder.h"

#include "PagesFixture.h"
#include "core/FileError.h"

#include <QDir>
#include <fcntl.h>
#include <unistd.h>

namespace inkwick {
namespace {

// Runs BlogFolder against real files in the fixture's blog folder: copying the templates, writing
// the month's redirect page and listing the month pages. Each test arranges files and values,
// calls one operation on a BlogFolder built over the shared context, then compares file bytes,
// names and the upload list. Expected template bytes come from the folder in values.ap, so editing
// a master doesn't break the tests.
class BlogFolderTest : public test::PagesFixture {};

TEST_F(BlogFolderTest, CopiesMissingTemplatesAndListsOnlyWhatReadersFetch) {
    BlogFolder folder(context);
    folder.ReCopyTemplates();
    for (const QString& leaf : BlogFolder::templateNames())
        EXPECT_EQ(get(leaf), bytesOf(values.ap + '/' + leaf)) << leaf.toStdString();
    // Of all the templates copied, just these two are queued, in this order.
    EXPECT_EQ(uploads.lines(), QStringList({"rss.png", "blog.css"}));

    // An edited copy wins; a deleted one comes back, listed once if readers fetch it.
    put("~header.php", "<header>mine</header>");
    QFile::remove(path("blog.css"));
    QFile::remove(path("~index.php"));
    // The second run must fill gaps only: the edited header stays, and the two deleted files
    // return with their master's bytes. The list stays at two lines although blog.css was copied
    // twice.
    folder.ReCopyTemplates();
    EXPECT_EQ(get("~header.php"), "<header>mine</header>");
    EXPECT_EQ(get("blog.css"), bytesOf(values.ap + "/blog.css"));
    EXPECT_EQ(get("~index.php"), bytesOf(values.ap + "/~index.php"));
    EXPECT_EQ(uploads.lines(), QStringList({"rss.png", "blog.css"}));
}

TEST_F(BlogFolderTest, MissingMasterIsReportedByNameAndKeepsWhatWasCopied) {
    QTemporaryDir masters;
    // Points the master folder at one holding two templates, so the copy has to stop partway.
    values.ap = masters.path();
    for (const QString& leaf : {QStringLiteral("~blogentry.htm"), QStringLiteral("~index.php")})
        QFile::copy(QStringLiteral(INKWICK_TEST_TEMPLATES_DIR) + '/' + leaf,
                    masters.filePath(leaf));
    try {
        BlogFolder(context).ReCopyTemplates();
        // FAIL returns from the test and throws nothing, so the catch below can't swallow it.
        FAIL() << "a missing master must not pass unnoticed";
    } catch (const FileError& e) {
        // Other masters are absent too, so this also pins the order: ~redirect.php is the first
        // missing one to be reached.
        EXPECT_EQ(e.file(), masters.filePath("~redirect.php"));
        EXPECT_FALSE(e.reason().isEmpty());
    }
    EXPECT_TRUE(exists("~blogentry.htm"));
    EXPECT_TRUE(exists("~index.php"));
    EXPECT_FALSE(exists("~redirect.php"));
}

TEST_F(BlogFolderTest, RedirectPageStandsUnderTheMonthAndLeadsToTheIndexPage) {
    values.indx = "home";
    values.ext = "php"; // static pages (every other extension) have a test of their own
    // Covers a repeated placeholder, one in the wrong case and one without its closing brace; only
    // the exact form is replaced.
    put("~redirect.php", "go to {indexpage}, {indexpage}; {INDEXPAGE} {indexpage");
    BlogFolder(context).redirect();
    EXPECT_EQ(get("2026_12.php"), "go to home.php, home.php; {INDEXPAGE} {indexpage");
    EXPECT_EQ(uploads.lines(), QStringList({"2026_12.php"}));

    // A template without the placeholder, with the bytes of another encoding, stays as is.
    const QByteArray own = "Caf\xc3\xa9 \xe9\r\n";
    // The lone byte e9 is not valid UTF-8, so decoding the page to text and encoding it again
    // would change it.
    put("~redirect.php", own);
    put("2026_12.php", QByteArray(500, 'x')); // an older, longer page leaves nothing behind
    BlogFolder(context).redirect();
    EXPECT_EQ(get("2026_12.php"), own);
}

TEST_F(BlogFolderTest, MonthPagesAreTheMatchingFilesInNameOrder) {
    for (const char* leaf : {"2026_01.php", "2025_12.php", "index.php", "2025_11.htm", "20.php",
                             "2024_07.php.bak", "x2023_01.php", "2019_03.php"})
        put(QString::fromLatin1(leaf), "page");
    QDir(dir.path()).mkdir("2018_01.php"); // a folder is no page
    // A link counts as what it names; one that names nothing is no page.
    ASSERT_TRUE(QFile::link(dir.filePath("2019_03.php"), dir.filePath("2017_05.PHP")));
    ASSERT_TRUE(QFile::link(dir.filePath("gone.php"), dir.filePath("2016_01.php")));
    EXPECT_EQ(BlogFolder(context).monthPages(),
              QStringList({"20.php", "2017_05.PHP", "2019_03.php", "2025_12.php", "2026_01.php"}));
    values.ext = "htm";
    EXPECT_EQ(BlogFolder(context).monthPages(), QStringList({"2025_11.htm"}));

    // A folder that cannot be listed is reported, not taken for one without months.
    values.blog = dir.filePath("2026_01.php");
    try {
        BlogFolder(context).monthPages();
        FAIL() << "a folder that cannot be listed must not read as empty";
    } catch (const FileError& e) {
        EXPECT_EQ(e.file(), values.blog);
        EXPECT_EQ(e.reason(), qt_error_string(ENOTDIR));
    }
}

TEST_F(BlogFolderTest, MonthPagesBeyondAsciiKeepTheOrderOfTheirText) {
    // Names as the file system holds them: bytes, not always UTF-8.
    const auto putBytes = [this](const QByteArray& leaf) {
        const int fd = ::open((QFile::encodeName(dir.path()) + '/' + leaf).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << leaf.toStdString();
        ::close(fd);
    };
    for (const char* leaf : {"2021_01.PHP", "20\xef\xbc\xa1.php", "20\xf0\x9f\x98\x80.php",
                             "2020_\xc3\xa9.php", "20\xff.php", "2019_03.php", "2019_04.p\xc3\xa9"})
        putBytes(leaf);
    // UTF-16 order, as everywhere in the program: a character beyond U+FFFF (a surrogate pair)
    // comes before U+FF21 even though its UTF-8 bytes come after; a byte that is no UTF-8 reads
    // as U+FFFD.
    EXPECT_EQ(BlogFolder(context).monthPages(),
              QStringList({"2019_03.php", QStringLiteral("2020_\u00e9.php"), "2021_01.PHP",
                           QStringLiteral("20\U0001F600.php"), QStringLiteral("20\uFF21.php"),
                           QStringLiteral("20\uFFFD.php")}));

    // An extension beyond ASCII matches in any case too.
    putBytes("2019_05.P\xc3\x89");
    putBytes("2019_06.pe");
    values.ext = QStringLiteral("p\u00e9");
    EXPECT_EQ(BlogFolder(context).monthPages(),
              QStringList({QStringLiteral("2019_04.p\u00e9"), QStringLiteral("2019_05.P\u00c9")}));
}

} // namespace
} // namespace inkwick
