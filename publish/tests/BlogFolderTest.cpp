// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/BlogFolder.h"

#include "PagesFixture.h"
#include "core/FileError.h"

#include <QDir>

namespace inkwick {
namespace {

class BlogFolderTest : public test::PagesFixture {};

TEST_F(BlogFolderTest, CopiesMissingTemplatesAndListsOnlyWhatReadersFetch) {
    BlogFolder folder(context);
    folder.ReCopyTemplates();
    for (const QString& leaf : BlogFolder::templateNames())
        EXPECT_EQ(get(leaf), bytesOf(values.ap + '/' + leaf)) << leaf.toStdString();
    EXPECT_EQ(uploads.lines(), QStringList({"rss.png", "blog.css"}));

    // An edited copy wins; a deleted one comes back, listed once if readers fetch it.
    put("~header.php", "<header>mine</header>");
    QFile::remove(path("blog.css"));
    QFile::remove(path("~index.php"));
    folder.ReCopyTemplates();
    EXPECT_EQ(get("~header.php"), "<header>mine</header>");
    EXPECT_EQ(get("blog.css"), bytesOf(values.ap + "/blog.css"));
    EXPECT_EQ(get("~index.php"), bytesOf(values.ap + "/~index.php"));
    EXPECT_EQ(uploads.lines(), QStringList({"rss.png", "blog.css"}));
}

TEST_F(BlogFolderTest, MissingMasterIsReportedByNameAndKeepsWhatWasCopied) {
    QTemporaryDir masters;
    values.ap = masters.path();
    for (const QString& leaf : {QStringLiteral("~blogentry.htm"), QStringLiteral("~index.php")})
        QFile::copy(QStringLiteral(INKWICK_TEST_TEMPLATES_DIR) + '/' + leaf,
                    masters.filePath(leaf));
    try {
        BlogFolder(context).ReCopyTemplates();
        FAIL() << "a missing master must not pass unnoticed";
    } catch (const FileError& e) {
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
    put("~redirect.php", "go to {indexpage}, {indexpage}; {INDEXPAGE} {indexpage");
    BlogFolder(context).redirect();
    EXPECT_EQ(get("2026_12.php"), "go to home.php, home.php; {INDEXPAGE} {indexpage");
    EXPECT_EQ(uploads.lines(), QStringList({"2026_12.php"}));

    // A template without the placeholder, with the bytes of another encoding, stays as is.
    const QByteArray own = "Caf\xc3\xa9 \xe9\r\n";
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
}

} // namespace
} // namespace inkwick
