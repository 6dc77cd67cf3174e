// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/PreviewCard.h"

#include <gtest/gtest.h>

namespace inkwick::test {
namespace {

// Checks the head tags that describe a blog page to link previews. blog() supplies the values with
// a chosen address and a title that is already escaped, and the sample page has an empty marker
// pair in its head; forIndexPage() and forMonthPage() turn these into a page with its card. The
// last test calls plainText() and firstPicture() directly, on strings alone.
PublicValues blog(const char* url) {
    PublicValues values;
    values.blogfolurl = QString::fromUtf8(url);
    values.rsstitle = QStringLiteral("Tom &amp; Jerry");
    values.indx = QStringLiteral("index");
    values.ext = QStringLiteral("php");
    return values;
}

const QByteArray page = "<html><head>\r\n<title>T</title>\r\n<!--pagecard--><!--/pagecard-->\r\n"
                        "</head><body><!--New blog entry-->\r\n<article><p>Hi</p></article>";

TEST(PreviewCard, OnlyBetweenItsMarkersInTheHead) {
    const PublicValues values = blog("https://example.org/blog");
    const QByteArray withoutMarkers = "<html><head><title>T</title></head><body></body></html>";
    const QByteArray inTheBody = "<html><head></head><body><!--pagecard--><!--/pagecard--></body>";
    // With no marker pair in the head there is no place for a card, so the page must come back
    // byte for byte.
    for (const QByteArray& old : {withoutMarkers, inTheBody})
        EXPECT_EQ(PreviewCard::forIndexPage(old, values, QStringLiteral("<img src=\"a.jpg\">")),
                  old);

    const QByteArray carded = PreviewCard::forIndexPage(
        page, values, QStringLiteral("<p>x</p><img alt=\"\" src='pictures/a b.jpg'>"));
    EXPECT_EQ(carded,
              "<html><head>\r\n<title>T</title>\r\n<!--pagecard-->\r\n"
              "<meta name=\"description\" content=\"The latest entries of Tom &amp; Jerry\">\r\n"
              "<link rel=\"canonical\" href=\"https://example.org/blog/\">\r\n"
              "<meta property=\"og:title\" content=\"Tom &amp; Jerry\">\r\n"
              "<meta property=\"og:type\" content=\"website\">\r\n"
              "<meta property=\"og:url\" content=\"https://example.org/blog/\">\r\n"
              "<meta property=\"og:description\" content=\"The latest entries of Tom &amp; "
              "Jerry\">\r\n"
              "<meta property=\"og:image\" content=\"https://example.org/blog/pictures/"
              "a%20b.jpg\">\r\n"
              "<!--/pagecard-->\r\n</head><body><!--New blog entry-->\r\n"
              "<article><p>Hi</p></article>");
    // Made again, it stays the same.
    EXPECT_EQ(PreviewCard::forIndexPage(
                  carded, values, QStringLiteral("<p>x</p><img alt=\"\" src='pictures/a b.jpg'>")),
              carded);
}

TEST(PreviewCard, WithoutAnAddressNoAddressesAreGiven) {
    const QByteArray carded =
        PreviewCard::forMonthPage(page, blog(""), QStringLiteral("2026_11.php"));
    // A month page takes its description from its own entry and its title from the title element,
    // where the front page uses the blog's title for both.
    EXPECT_TRUE(carded.contains("<meta name=\"description\" content=\"Hi\">"));
    EXPECT_TRUE(carded.contains("<meta property=\"og:title\" content=\"T\">"));
    for (const char* absent : {"canonical", "og:url", "og:image"})
        EXPECT_FALSE(carded.contains(absent)) << absent;
}

TEST(PreviewCard, TheNewestEntryAsPlainText) {
    // Inline tags vanish without a gap, so 5<sup>th</sup> gives "5th", while the end of a heading
    // or paragraph leaves one space. The note is dropped with its text, and the entities stay as
    // written.
    EXPECT_EQ(PreviewCard::plainText(QStringLiteral(
                  "<h3>Thursday 5<sup>th</sup></h3>\r\n<p>One <a href=\"x\">link</a>, "
                  "two.</p><!-- a note --><p>Three&nbsp;&amp; four</p>")),
              QStringLiteral("Thursday 5th One link, two. Three&nbsp;&amp; four"));
    QString words;
    // Gives 410 characters, well past the limit, so the text has to be cut.
    for (int i = 0; i < 60; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    const QString cut = PreviewCard::plainText(words);
    // 200 characters of text at most, plus the three dots.
    EXPECT_LE(cut.size(), 203);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("...")));
    EXPECT_TRUE(words.startsWith(cut.chopped(3) + QLatin1Char(' '))); // whole words
    // The first of the two pictures wins, although its tag is in capitals and its address has no
    // quotes and ends at the space.
    EXPECT_EQ(PreviewCard::firstPicture(QStringLiteral("<p><IMG SRC=a.png alt=x><img src=\"b\">")),
              QStringLiteral("a.png"));
    // QString compares null and empty as equal, so either would pass here.
    EXPECT_EQ(PreviewCard::firstPicture(QStringLiteral("<p>none</p>")), QString());
}

} // namespace
} // namespace inkwick::test
