// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped templates carry what the publishing steps rely on.
#include "PagesFixture.h"
#include "publish/BlogFolder.h"

#include <QImage>

namespace inkwick {
namespace {

// The macro has to be a string literal, since it is joined with "/" at compile time. The bytes
// come back undecoded, which lets the same helper serve the text templates and the PNG.
QByteArray master(const char* leaf) {
    return test::PagesFixture::bytesOf(QStringLiteral(INKWICK_TEST_TEMPLATES_DIR "/") + leaf);
}

TEST(Templates, AreAsciiAndDeclareUtf8) {
    for (const QString& leaf : BlogFolder::templateNames()) {
        // A PNG file starts with a byte above 127 and could never pass the ASCII check; the icon
        // is decoded as an image further down instead.
        if (leaf == "rss.png")
            continue;
        const QByteArray bytes = master(leaf.toLatin1().constData());
        // Needed before the next check, because all_of is true for an empty range.
        ASSERT_FALSE(bytes.isEmpty()) << leaf.toStdString();
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
            << leaf.toStdString();
    }
    for (const char* page : {"~index.php", "~redirect.php"})
        EXPECT_TRUE(master(page).contains("<meta charset=\"utf-8\">")) << page;
    const QImage icon = QImage::fromData(master("rss.png"), "PNG");
    EXPECT_FALSE(icon.isNull());
    EXPECT_GE(icon.width(), 16);
}

TEST(Templates, CarryTheirPlaceholdersAndMarkers) {
    const QByteArray index = master("~index.php");
    // The two lastupdated marks are searched for as one string, so they must stand side by side
    // with nothing between them.
    for (const char* mark :
         {"{blogmonthfull}", "{blogmonth}", "{currentyear}",
          "<!--lastupdated--><!--/lastupdated-->", "<!--New blog entry-->", "<!--rsstitle-->",
          "include __DIR__ . '/header.", "'/blognav.htm'", "include __DIR__ . '/footer."})
        EXPECT_TRUE(index.contains(mark)) << mark;
    const QByteArray entry = master("~blogentry.htm");
    for (const char* mark :
         {"{longdate}", "{bookmark}", "{blogentrytext}", "<!--New blog entry-->"})
        EXPECT_TRUE(entry.contains(mark)) << mark;
    const QByteArray redirect = master("~redirect.php");
    EXPECT_TRUE(redirect.contains("header('Location: {indexpage}'"));
    EXPECT_TRUE(redirect.contains("url={indexpage}"));
    EXPECT_TRUE(redirect.contains("href=\"{indexpage}\""));
    const QByteArray header = master("~header.php");
    EXPECT_TRUE(header.contains("{rsstitle}"));
    EXPECT_LT(header.indexOf("<!--rssicon-->"), header.indexOf("<!--/rssicon-->"));
}

TEST(Templates, EntriesMergedAtTheMarkerStandNewestFirst) {
    QString page = QString::fromLatin1(master("~index.php"));
    const QString entry = QString::fromLatin1(master("~blogentry.htm"));
    // Each entry replaces the marker and brings a new one along, ahead of its own text. "second"
    // therefore lands above "first", and "third" above both.
    for (const char* text : {"first", "second", "third"})
        page.replace("<!--New blog entry-->", QString(entry).replace("{blogentrytext}", text));
    // replace() changes every occurrence, so with two markers on the page the next entry would be
    // inserted twice.
    EXPECT_EQ(page.count("<!--New blog entry-->"), 1);
    const auto third = page.indexOf("third"), second = page.indexOf("second");
    EXPECT_TRUE(third >= 0 && third < second && second < page.indexOf("first"));
}

} // namespace
} // namespace inkwick
