// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/EntrySummary.h"

#include "publish/tests/BlogFixture.h"

#include <gtest/gtest.h>

using inkwick::EntrySummary;

namespace {

// n characters of words "xxxx xxxx xx", ending in a letter.
QString fill(int n) {
    QString s;
    while (s.size() < n)
        s += QStringLiteral("xxxx ");
    s.truncate(n);
    if (s.endsWith(QLatin1Char(' ')))
        s.back() = QLatin1Char('x');
    return s;
}

} // namespace

TEST(EntrySummary, ShortensAtWholeWordsTagsReferencesAndLinks) {
    struct Case {
        const char* tail;    // the end of an entry of exactly 708 characters
        const char* summary; // what stands after the same filler in the summary
    };
    const Case cases[] = {
        // Cut before the last space, then "...".
        {" the last word", " the last..."},
        // The 708th character falls inside a picture tag.
        {" <img src=\"2026_12_17.jpg\" alt=\"", " ..."},
        // A character reference cut short among the last ten characters.
        {" a&#8211 bc", " a..."},
        // A finished one stays.
        {" &amp;b c", " &amp;b..."},
        // A link left open is closed, whatever the case of its tag.
        {" <A HREF=\"2026_11.php\">the month before", " <A HREF=\"2026_11.php\">the month</a>..."},
        {" <a href=\"x\">y</a> z", " <a href=\"x\">y</a>..."},
        // Every element left open is closed, innermost first; void elements, comments and
        // closed ones need nothing.
        {" <p><i>one <b>two</b><br> three four", " <p><i>one <b>two</b><br> three...</i></p>"},
        {" <p><i><a href=\"x\">one</i> two three", " <p><i><a href=\"x\">one</i> two...</p>"},
        {" <ul><li>a<!-- <b> --><img src=\"x\"/></li><li>b c",
         " <ul><li>a<!-- <b> --><img src=\"x\"/></li><li>b...</li></ul>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        const QString tail = QLatin1String(c.tail);
        const QString filler = fill(EntrySummary::maxLength - tail.size());
        ASSERT_EQ((filler + tail).size(), 708);
        EXPECT_EQ(EntrySummary::shorten(filler + tail), filler + QLatin1String(c.summary));
        // Text behind the first 708 characters changes nothing.
        EXPECT_EQ(EntrySummary::shorten(filler + tail + QStringLiteral("more text")),
                  filler + QLatin1String(c.summary));
    }

    // Shorter entries are used whole, without "...".
    const QString shortEntry = fill(707);
    EXPECT_EQ(EntrySummary::shorten(shortEntry), shortEntry);
    EXPECT_EQ(EntrySummary::shorten(QString()), QString());
}

TEST(EntrySummary, ACutThroughAnEmojiDropsItsHalf) {
    // The 708th unit is the first half of an emoji that has no space before it.
    const QString entry = QString(707, QLatin1Char('x')) + QStringLiteral("\U0001F600 tail");
    const QString summary = EntrySummary::make(entry, QString());
    EXPECT_EQ(summary, QString(707, QLatin1Char('x')) + QStringLiteral("..."));
}

TEST(EntrySummary, EveryRelativeLinkBecomesAbsolute) {
    const QString url = QStringLiteral("https://example.org/blog");
    struct Link {
        const char* typed;
        const char* absolute;
    };
    const Link links[] = {
        {"<a href=\"2026_12.php#thursday_17th_december_2026\">",
         "<a href=\"https://example.org/blog/2026_12.php#thursday_17th_december_2026\">"},
        {"<img src=\"2026_12_17_1.jpg\">",
         "<img src=\"https://example.org/blog/2026_12_17_1.jpg\">"},
        {"<a href=\"index.php\">", "<a href=\"https://example.org/blog/index.php\">"},
        {"<link href=\"blog.css\">", "<link href=\"https://example.org/blog/blog.css\">"},
        {"<img alt=\"\" src=\"pictures/x.jpg\">",
         "<img alt=\"\" src=\"https://example.org/blog/pictures/x.jpg\">"},
        {"<a href=\"../about.html\">", "<a href=\"https://example.org/about.html\">"},
        {"<a href=\"/top.html\">", "<a href=\"https://example.org/top.html\">"},
        {"<a href=\"//cdn.example.net/x\">", "<a href=\"https://cdn.example.net/x\">"},
        {"<a href=\"#top\">", "<a href=\"https://example.org/blog/#top\">"},
        {"<a href='2026_11.php'>", "<a href='https://example.org/blog/2026_11.php'>"},
        {"<a href=notes.php>", "<a href=\"https://example.org/blog/notes.php\">"},
        {"<A HREF = \"Notes.php\">", "<A HREF = \"https://example.org/blog/Notes.php\">"},
        {"<img\r\nsrc=\"my pic.jpg\">", "<img\r\nsrc=\"https://example.org/blog/my%20pic.jpg\">"},
        {"<a href=\"p.php?a=1&amp;b=2\">",
         "<a href=\"https://example.org/blog/p.php?a=1&amp;b=2\">"},
        // Addresses of their own stay as typed.
        {"<a href=\"https://other.example/x\">", nullptr},
        {"<a href=\"mailto:me@example.org\">", nullptr},
        {"<a data-href=\"x.php\">", nullptr},
        {"the text says src=\"x.png\" <b>", nullptr},
    };
    for (const Link& l : links) {
        SCOPED_TRACE(l.typed);
        const QString typed = QString::fromUtf8(l.typed);
        EXPECT_EQ(EntrySummary::absoluteLinks(typed, url),
                  l.absolute ? QString::fromUtf8(l.absolute) : typed);
    }
    // Without an address of the blog only the month pages and pictures change, as they
    // always have.
    EXPECT_EQ(EntrySummary::absoluteLinks(
                  QStringLiteral("<a href=\"index.php\"><img src=\"2026_1.jpg\"></a>"), QString()),
              QStringLiteral("<a href=\"index.php\"><img src=\"/2026_1.jpg\"></a>"));
}

// Every size of a picture offered for high-density screens, as every other link.
TEST(EntrySummary, EachPictureOfASrcsetBecomesAbsolute) {
    EXPECT_EQ(EntrySummary::absoluteLinks(
                  QStringLiteral("<img src=\"20261217_1t.jpg\" srcset=\"20261217_1t.jpg 1x, "
                                 "20261217_1t@2x.jpg 2x\"> <img srcset=\"/a.jpg 1x,b.jpg\"> "
                                 "<img srcset=\"2026.jpg"),
                  QStringLiteral("https://example.org/blog")),
              QStringLiteral("<img src=\"https://example.org/blog/20261217_1t.jpg\" "
                             "srcset=\"https://example.org/blog/20261217_1t.jpg 1x, "
                             "https://example.org/blog/20261217_1t@2x.jpg 2x\"> <img "
                             "srcset=\"https://example.org/a.jpg 1x,https://example.org/blog/"
                             "b.jpg\"> <img srcset=\"2026.jpg"));
}
