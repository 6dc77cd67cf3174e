// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/RssFeed.h"

#include "publish/tests/BlogFixture.h"
#include "publish/tests/FeedReader.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace inkwick;
using namespace inkwick::test;

namespace {

// Publishes entries into a throwaway blog and checks the RSS feed that results, byte for byte or
// read back through a parser. A test sets the blog's values and clock, begins an entry so that the
// session stands on a day, then calls GenXML, which writes rss.xml and queues its upload, or
// feedText, which hands back the text and leaves the file alone. The feed file carries the older
// items from one call to the next, so the order of the calls decides the order of the items,
// newest first. Items beyond the visible count stay in the file inside an XML comment. The last
// two tests hold the two ways of making a feed, splicing the old bytes and rebuilding every item,
// to the same result.
const QLatin1String crlf("\r\n");

// Publishes one entry a day from 1 January 2026, entry n with the summary "<p>Entry n</p>".
void publishDays(BlogFixture& f, RssFeed& feed, int first, int last) {
    // Both ends are included, and an empty range such as 1 to 0 publishes nothing. The ASSERT
    // below returns from this helper alone, so after a failure the calling test still runs on.
    for (int n = first; n <= last; ++n) {
        // Entry 1 falls on 1 January and entry 100 on 10 April, so long runs cross month ends and
        // the links of older items have to change.
        const QDate day = QDate(2026, 1, 1).addDays(n - 1);
        f.beginEntry(day.year(), day.month(), day.day());
        // Made afresh for each entry, because GenXML takes the text by reference and may rewrite
        // it.
        QString content = QStringLiteral("<p>Entry %1</p>").arg(n);
        ASSERT_TRUE(feed.GenXML(content, entryTitleOf(f.session), bookmarkOf(f.session)));
    }
}

// Keeps "no text" apart from an empty text, so that two results can be compared directly and a
// missing one equals only another missing one.
std::optional<QByteArray> joined(const std::optional<RssFeed::Text>& text) {
    return text ? std::optional(text->joined()) : std::nullopt;
}

// Reads the feed back with the two checks that hold for an ordinary feed: it is well formed and no
// guid repeats. They are EXPECTs because a function that returns a value cannot use ASSERT, so the
// feed is returned even when a check fails. A test whose feed repeats guids on purpose must call
// parseFeed itself.
ParsedFeed readFeed(const BlogFixture& f) {
    ParsedFeed feed = parseFeed(f.read(QStringLiteral("rss.xml")));
    EXPECT_TRUE(feed.wellFormed) << feed.error.toStdString();
    EXPECT_TRUE(feed.guidsUnique()) << feed.guids().join(QLatin1Char(' ')).toStdString();
    return feed;
}

} // namespace

// Calls GetXML on bare strings, without a blog. The rows cover text before the first item,
// attributes, longer tag names, a search from the middle, missing elements and CDATA sections.
TEST(RssFeedGetXML, FindsTheNextElementAndMovesOn) {
    struct Case {
        const char* xml;
        const char* tag;
        // Counted from 1, not 0. The fourth row starts at 15, which is where a search for the
        // first title, "a", would have ended, so it shows how repeated calls walk along the text.
        qint32 pos;
        // Empty where no complete element is to be found, either because the tag is absent or
        // because its end is.
        std::optional<const char*> text;
        // The position of the closing tag's "<", again counted from 1. In the first row 35
        // characters come before the second "</title>", so it is 36. Compared only in rows that
        // expect a text.
        qint32 posAfter;
    };
    const Case cases[] = {
        // The channel's own title is never an item's.
        {"<title>feed</title><item><title>one</title>", "title", 1, "one", 36},
        {"<item><guid isPermaLink=\"false\">2026_12#a</guid>", "guid", 1, "2026_12#a", 42},
        // A longer tag name that starts with the wanted one is passed over.
        {"<item><titles>no</titles><title>yes</title>", "title", 1, "yes", 36},
        {"<item><title>a</title><title>b</title>", "title", 15, "b", 31},
        {"<item><title>unfinished", "title", 1, std::nullopt, 1},
        {"<item><link>x</link>", "title", 1, std::nullopt, 1},
        // A closing tag quoted inside a CDATA section does not end the element.
        {"<item><description><![CDATA[a</description>b]]></description>", "description", 1,
         "<![CDATA[a</description>b]]>", 48},
        {"<item><description><![CDATA[a</description>", "description", 1, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // A copy, since GetXML moves the position it is given and the row is const.
        qint32 pos = c.pos;
        const std::optional<QString> text =
            RssFeed::GetXML(QLatin1String(c.tag), QLatin1String(c.xml), pos);
        // Must stop the test on a mismatch, because the lines below read through the optional.
        ASSERT_EQ(text.has_value(), c.text.has_value());
        if (c.text) {
            EXPECT_EQ(*text, QLatin1String(*c.text));
            EXPECT_EQ(pos, c.posAfter);
        }
    }
}

// Pins the whole file for a first entry, down to line ends and indentation, so any change to the
// layout shows up here. A second entry then checks the date under another offset.
TEST(RssFeed, FirstEntryWritesTheFeedLayout) {
    BlogFixture f;
    f.clock.set(QDateTime(QDate(2026, 12, 17), QTime(21, 41, 7), Qt::UTC));
    RssFeed feed(f.ctx);
    QString content = QStringLiteral("<p>Hello</p>");
    ASSERT_TRUE(feed.GenXML(content, entryTitleOf(f.session), bookmarkOf(f.session)));

    // One clock reading serves both the channel's lastBuildDate and the item's pubDate, so the
    // same text appears twice below.
    const QString pubDate = QStringLiteral("Thu, 17 Dec 2026 21:41:07 +0000");
    // Spelled out in full rather than built with the feed's own helpers, so a mistake in those
    // cannot hide on both sides of the comparison. Every line ends in CR LF, the blank ones and
    // the last one too.
    const QString expected =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>") + crlf +
        QStringLiteral("<rss version=\"2.0\" xmlns:atom=\"http://www.w3.org/2005/Atom\">") + crlf +
        crlf + QStringLiteral("<channel>") + crlf + QStringLiteral("  <title>Field Notes</title>") +
        crlf + QStringLiteral("  <link>https://blog.example.org</link>") + crlf +
        QStringLiteral("  <description>The latest entries of Field Notes</description>") + crlf +
        QStringLiteral("  <language>en-GB</language>") + crlf +
        QStringLiteral("  <lastBuildDate>") + pubDate + QStringLiteral("</lastBuildDate>") + crlf +
        QStringLiteral("  <atom:link href=\"https://blog.example.org/rss.xml\" rel=\"self\" "
                       "type=\"application/rss+xml\" />") +
        crlf + QStringLiteral("  <item>") + crlf +
        QStringLiteral("    <title>Thursday 17th December 2026</title>") + crlf +
        QStringLiteral(
            "    <link>https://blog.example.org/index.php#thursday_17th_december_2026</link>") +
        crlf + QStringLiteral("    <description><![CDATA[<p>Hello</p>]]></description>") + crlf +
        QStringLiteral(
            "    <guid isPermaLink=\"false\">2026_12#thursday_17th_december_2026</guid>") +
        crlf + QStringLiteral("    <pubDate>") + pubDate + QStringLiteral("</pubDate>") + crlf +
        QStringLiteral("  </item>") + crlf + QStringLiteral("</channel>") + crlf + crlf +
        QStringLiteral("</rss>") + crlf;
    // Latin-1 turns each byte into one character, so no difference in the bytes is lost in the
    // comparison.
    EXPECT_EQ(QString::fromLatin1(f.read(QStringLiteral("rss.xml"))), expected);
    // One entry queues the feed once, under its name relative to the blog.
    EXPECT_EQ(f.uploads.lines(), QStringList{QStringLiteral("rss.xml")});
    EXPECT_TRUE(f.ui.messages.isEmpty());

    const ParsedFeed parsed = readFeed(f);
    ASSERT_EQ(parsed.items.size(), 1);
    EXPECT_EQ(parsed.items[0].isPermaLink, QLatin1String("false"));

    // The date carries the clock's own offset from UTC.
    f.clock.set(QDateTime(QDate(2026, 12, 18), QTime(7, 5, 0), Qt::OffsetFromUTC, -12600));
    // The offset of -12600 seconds is three and a half hours behind UTC, written -0330. The
    // minutes take no sign of their own, and the hours are not rounded down to -04.
    content = QStringLiteral("<p>Later</p>");
    ASSERT_TRUE(feed.GenXML(content, QStringLiteral("Later"), QStringLiteral("later")));
    // The newest item comes first, so index 0 is the entry just added. QList::value gives a
    // default item if the list is empty, which fails the comparison instead of crashing.
    EXPECT_EQ(readFeed(f).items.value(0).pubDate, QLatin1String("Fri, 18 Dec 2026 07:05:00 -0330"));
}

// Dates are written "ddd, dd MMM yyyy HH:mm:ss +hhmm" in English, with the clock's offset.
TEST(RssFeed, DatesNameTheDayAndMonthInEnglishWithTheOffset) {
    // Between them the rows name all seven days and all twelve months, so a wrong or translated
    // name in either list is caught. The offsets run from -1200 to +1400, with half hours on both
    // sides of zero: 19800 seconds is +0530.
    const struct {
        QDateTime at;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2026, 1, 5), QTime(7, 3, 9), Qt::UTC), "Mon, 05 Jan 2026 07:03:09 +0000"},
        {QDateTime(QDate(2026, 2, 10), QTime(23, 59, 59), Qt::OffsetFromUTC, 19800),
         "Tue, 10 Feb 2026 23:59:59 +0530"},
        {QDateTime(QDate(2026, 3, 18), QTime(0, 0), Qt::OffsetFromUTC, -12600),
         "Wed, 18 Mar 2026 00:00:00 -0330"},
        {QDateTime(QDate(2026, 4, 30), QTime(12, 0), Qt::OffsetFromUTC, 50400),
         "Thu, 30 Apr 2026 12:00:00 +1400"},
        {QDateTime(QDate(2026, 5, 1), QTime(1, 2, 3), Qt::OffsetFromUTC, -43200),
         "Fri, 01 May 2026 01:02:03 -1200"},
        {QDateTime(QDate(2026, 6, 6), QTime(10, 20, 30), Qt::UTC),
         "Sat, 06 Jun 2026 10:20:30 +0000"},
        {QDateTime(QDate(2026, 7, 12), QTime(9, 9, 9), Qt::UTC), "Sun, 12 Jul 2026 09:09:09 +0000"},
        {QDateTime(QDate(2026, 8, 20), QTime(20, 8), Qt::UTC), "Thu, 20 Aug 2026 20:08:00 +0000"},
        {QDateTime(QDate(2026, 9, 9), QTime(19, 9), Qt::UTC), "Wed, 09 Sep 2026 19:09:00 +0000"},
        {QDateTime(QDate(2026, 10, 31), QTime(18, 10), Qt::UTC), "Sat, 31 Oct 2026 18:10:00 +0000"},
        {QDateTime(QDate(2026, 11, 29), QTime(17, 11), Qt::UTC), "Sun, 29 Nov 2026 17:11:00 +0000"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::OffsetFromUTC, 3600),
         "Fri, 31 Dec 1999 23:59:59 +0100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new blog for each row means there is no old feed, so the one item and the channel both
        // carry the row's date.
        BlogFixture f;
        f.clock.set(c.at);
        QString content = QStringLiteral("<p>Hello</p>");
        // feedText is enough here: the dates can be looked for in the returned bytes without a
        // file being written.
        const std::optional<QByteArray> text = joined(
            RssFeed(f.ctx).feedText(content, QStringLiteral("Hello"), QStringLiteral("hello")));
        ASSERT_TRUE(text.has_value());
        const QByteArray date(c.text);
        EXPECT_TRUE(text->contains("<lastBuildDate>" + date + "</lastBuildDate>"));
        EXPECT_TRUE(text->contains("<pubDate>" + date + "</pubDate>"));
    }
}

// An address with a query string and a title with a run of spaces (as the options store it,
// "&nbsp; ") still give a feed that reads back, with the address and title as typed.
TEST(RssFeed, AddressAndTitleAreWrittenAsXmlText) {
    // The "&" in the address has to be escaped in the channel link and in the item links alike, or
    // the file would not parse.
    BlogFixture f;
    f.values.blogfolurl = QStringLiteral("https://example.org/blog?id=3&view=full");
    // XML itself defines no "nbsp" entity, so the stored title cannot be copied into the feed as
    // it stands. The no-break space has to be written some other way and come back as the
    // character U+00A0.
    f.values.rsstitle = QStringLiteral("Notes &amp; Sketches&nbsp; &lt;b&gt;");
    RssFeed feed(f.ctx);
    QString content = QStringLiteral("<p>Hello</p>");
    ASSERT_TRUE(feed.GenXML(content, entryTitleOf(f.session), bookmarkOf(f.session)));
    const ParsedFeed parsed = readFeed(f);
    EXPECT_EQ(parsed.link, f.values.blogfolurl);
    EXPECT_EQ(parsed.title, QStringLiteral("Notes & Sketches\u00a0 <b>"));
    ASSERT_EQ(parsed.items.size(), 1);
    EXPECT_EQ(parsed.items[0].link,
              f.values.blogfolurl + QStringLiteral("/index.php#") + bookmarkOf(f.session));

    // Letters outside ASCII, in the address and the language, read back as they were typed,
    // in the spliced feed as in the first; the file stays ASCII.
    BlogFixture g;
    g.values.blogfolurl = QStringLiteral("https://example.org/caf\u00e9?x=1&y=\u00fc");
    g.values.rsslanguage = QStringLiteral("\u4e2d\u6587");
    // The first round writes a new feed and the second takes over the item of the 17th. Each round
    // makes its own RssFeed, so nothing but the file links the two.
    for (int day : {17, 18}) {
        g.beginEntry(2026, 12, day);
        QString text = QStringLiteral("<p>Hello</p>");
        ASSERT_TRUE(RssFeed(g.ctx).GenXML(text, entryTitleOf(g.session), bookmarkOf(g.session)));
    }
    // The e with an acute accent would fit into the declared ISO-8859-1 but the two Chinese
    // characters would not; written as references, both stay within ASCII.
    EXPECT_TRUE(isAscii(g.read(QStringLiteral("rss.xml"))));
    const ParsedFeed other = readFeed(g);
    EXPECT_EQ(other.link, g.values.blogfolurl);
    ASSERT_EQ(other.items.size(), 2);
    for (const auto& item : other.items)
        EXPECT_TRUE(item.link.startsWith(g.values.blogfolurl + QStringLiteral("/index.php#")))
            << item.link.toStdString();
    // U+4E2D is 20013 and U+6587 is 25991 in decimal. The raw bytes are checked, since a parser
    // would turn the references back into the characters.
    EXPECT_TRUE(
        g.read(QStringLiteral("rss.xml")).contains("<language>&#20013;&#25991;</language>"));
}

// Walks through visible counts below, equal to and above the number of entries. With 10 visible of
// 15, entries 15 to 6 show and 5 to 1 sit in the comment.
TEST(RssFeed, VisibleItemsAndTheCommentThatKeepsTheRest) {
    struct Case {
        // May be negative, which hides everything just as 0 does.
        qint16 rssentries;
        int published;
        int visible;
        // The number of comments in the file: one that holds all the hidden items together, or
        // none when nothing is hidden.
        int comments;
    };
    const Case cases[] = {
        {10, 15, 10, 1}, {0, 3, 0, 1}, {3, 3, 3, 0}, {20, 2, 2, 0}, {0, 0, 0, 0}, {-1, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rssentries << " visible of " << c.published);
        BlogFixture f;
        f.values.rssentries = c.rssentries;
        RssFeed feed(f.ctx);
        publishDays(f, feed, 1, c.published);
        // With nothing published no call has written the file yet, so GenXML without an entry has
        // to create it before it can be read.
        if (c.published == 0) { // no feed yet and nothing new: the channel alone
            ASSERT_TRUE(feed.GenXML());
        }

        const ParsedFeed parsed = readFeed(f);
        // The hidden items count here too: the parser finds them inside the comment, so a lower
        // visible count loses no entry.
        ASSERT_EQ(parsed.items.size(), c.published);
        EXPECT_EQ(parsed.visibleCount(), c.visible);
        EXPECT_EQ(parsed.comments, c.comments);
        EXPECT_EQ(parsed.title, QLatin1String("Field Notes"));
        for (int i = 0; i < parsed.items.size(); ++i) {
            // Newest first, and only the oldest are hidden.
            EXPECT_EQ(parsed.items[i].description,
                      QStringLiteral("<p>Entry %1</p>").arg(c.published - i));
            // The hidden part begins exactly at the visible count. For 10 of 15, index 9 (entry 6)
            // still shows and index 10 (entry 5) is the first one hidden.
            EXPECT_EQ(parsed.items[i].hidden, i >= c.visible);
        }
    }
}

// Fills the feed one entry past its limit. Entries 2 to 100 remain, so the limit covers visible
// and hidden items together.
TEST(RssFeed, TheHundredthEntryDropsTheOldest) {
    BlogFixture f;
    f.values.rssentries = 10;
    RssFeed feed(f.ctx);
    // Entry 100 falls on 10 April, so the feed also spans three finished months whose items had to
    // be linked anew along the way.
    publishDays(f, feed, 1, 100);

    const ParsedFeed parsed = readFeed(f);
    ASSERT_EQ(parsed.items.size(), RssFeed::maxItems);
    EXPECT_EQ(parsed.items.front().description, QLatin1String("<p>Entry 100</p>"));
    EXPECT_EQ(parsed.items.back().description, QLatin1String("<p>Entry 2</p>"));
    // Items of finished months link to their month pages; the current month's to the index.
    EXPECT_EQ(parsed.items.front().link,
              QLatin1String("https://blog.example.org/index.php#friday_10th_april_2026"));
    // Written on 2 January with a link to the index, this item was hidden long before the month
    // ended, so its link was changed inside the comment.
    EXPECT_EQ(parsed.items.back().link,
              QLatin1String("https://blog.example.org/2026_01.php#friday_2nd_january_2026"));
}

// Puts an item tag, section marks, a double dash and a whole comment into one entry, then sends it
// through hiding and back.
TEST(RssFeed, EntryTextThatLooksLikeFeedMarkupStillReadsBack) {
    BlogFixture f;
    f.values.rssentries = 1;
    RssFeed feed(f.ctx);
    // Each piece threatens a different reader: "<item>" and "<![CDATA[" the search for items and
    // sections, "]]>" the section around the description, and "--" the comment around the hidden
    // items.
    QString tricky = QStringLiteral(
        "<p>a <item> b <![CDATA[ c ]]> d -- e <!-- note --> <description>x</description></p>");
    ASSERT_TRUE(feed.GenXML(tricky, entryTitleOf(f.session), bookmarkOf(f.session)));
    // The caller's text changes only where reading the feed back needs it: the two
    // sequences that would confuse reading the feed back.
    EXPECT_EQ(tricky, QLatin1String("<p>a &lt;item&gt; b &lt;![CDATA[ c ]]> d -- e <!-- note --> "
                                    "<description>x</description></p>"));
    // The "]]>" comes back although it cannot stand inside a CDATA section as it is. The feed has
    // to write it differently in the file without changing the caller's text.
    EXPECT_EQ(readFeed(f).items.value(0).description, tricky);

    // A second entry pushes the first into the comment, twice over.
    f.beginEntry(2026, 12, 18);
    QString plain = QStringLiteral("<p>plain</p>");
    ASSERT_TRUE(feed.GenXML(plain, entryTitleOf(f.session), bookmarkOf(f.session)));
    f.beginEntry(2026, 12, 19);
    plain = QStringLiteral("<p>plain again</p>");
    // By the third entry the first is already hidden and is carried over from inside the comment.
    // Its escapes must not be applied a second time.
    ASSERT_TRUE(feed.GenXML(plain, entryTitleOf(f.session), bookmarkOf(f.session)));

    ParsedFeed parsed = readFeed(f);
    ASSERT_EQ(parsed.items.size(), 3);
    EXPECT_EQ(parsed.titles(), (QStringList{QStringLiteral("Saturday 19th December 2026"),
                                            QStringLiteral("Friday 18th December 2026"),
                                            QStringLiteral("Thursday 17th December 2026")}));
    EXPECT_TRUE(parsed.items[2].hidden);
    EXPECT_TRUE(parsed.items[2].description.startsWith(QLatin1String("<p>a &lt;item&gt; b")));

    // Shown again, it is exactly as it was written.
    f.values.rssentries = 5;
    // Called without an entry, GenXML only writes the feed again under the current values. Here
    // that brings the hidden items out of the comment.
    ASSERT_TRUE(feed.GenXML());
    parsed = readFeed(f);
    ASSERT_EQ(parsed.items.size(), 3);
    EXPECT_FALSE(parsed.items[2].hidden);
    EXPECT_EQ(parsed.items[2].description, tricky);
}

// Without a feed title the address names the feed; the feed points at itself and says its
// language. Items hidden and shown again keep every "-" and "%" they had, and hidden items of
// earlier versions get their "--" back.
TEST(RssFeed, ChannelNamesItselfAndHiddenItemsComeBackExactly) {
    BlogFixture f;
    f.values.rsstitle.clear();
    f.values.rsslanguage = QStringLiteral("de-DE");
    f.values.rssentries = 0;
    RssFeed feed(f.ctx);
    // Hidden text writes "-" as "%2D" and "%" as "%25". The literal "%2D" is the hard part: if the
    // percent sign were not escaped as well, it would come back as a dash.
    const QString text = QStringLiteral(
        "<p>a -- b, 100% -x- %2D <a href=\"https://x.org/?q=caf%C3%A9&amp;l=de\">c</a></p>");
    // A copy goes into the feed, so that the later comparisons are against a text GenXML cannot
    // have touched.
    QString content = text;
    // Title and bookmark hold a dash as well, so the escaping is tested on the title and the link
    // and not on the description alone.
    ASSERT_TRUE(feed.GenXML(content, QStringLiteral("A - title"), QStringLiteral("day-2")));
    ParsedFeed parsed = readFeed(f);
    EXPECT_TRUE(parsed.wellFormed) << parsed.error.toStdString();
    // With the title empty, the channel is named by the blog's address.
    EXPECT_EQ(parsed.title, f.values.blogfolurl);
    EXPECT_EQ(parsed.selfLink, f.values.blogfolurl + QStringLiteral("/rss.xml"));
    ASSERT_EQ(parsed.items.size(), 1);
    EXPECT_TRUE(parsed.items[0].hidden);
    EXPECT_TRUE(QString::fromLatin1(f.read(QStringLiteral("rss.xml")))
                    .contains(QStringLiteral("<language>de-DE</language>")));

    f.values.rssentries = 5;
    ASSERT_TRUE(feed.GenXML());
    parsed = readFeed(f);
    ASSERT_EQ(parsed.items.size(), 1);
    EXPECT_FALSE(parsed.items[0].hidden);
    EXPECT_EQ(parsed.items[0].description, text);
    EXPECT_EQ(parsed.items[0].title, QStringLiteral("A - title"));
    EXPECT_TRUE(parsed.items[0].link.endsWith(QStringLiteral("#day-2")));

    // A feed of an earlier version, "--" hidden as "-&#45;" under a bare comment.
    QByteArray old = f.read(QStringLiteral("rss.xml"));
    // The single item is visible at this point, so the replacements can wrap it in a comment by
    // plain text search. The bare "<!--" is what tells the old way of hiding from the present one.
    old.replace("  <item>", "<!--\r\n  <item>");
    old.replace("</channel>", "-->\r\n</channel>");
    old.replace("a -- b", "a -&#45; b");
    f.write(QStringLiteral("rss.xml"), old);
    ASSERT_TRUE(feed.GenXML());
    parsed = readFeed(f);
    ASSERT_EQ(parsed.items.size(), 1);
    EXPECT_FALSE(parsed.items[0].hidden);
    // Under the bare comment "-&#45;" becomes "--" again, while "100%" and "%2D" stay as they are,
    // since percent signs were not escapes in that form.
    EXPECT_EQ(parsed.items[0].description, text);
}

// Takes over a feed in an older shape: bare month guids that repeat, missing dates and links to an
// index page since renamed.
TEST(RssFeed, OldFeedWithBareMonthGuidsKeepsThemAndLinksFollowTheIndexName) {
    BlogFixture f;
    // A feed as earlier versions wrote it: the month alone as guid, no dates, two entries
    // of one month, links to a former index page name.
    const QByteArray old =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<rss version=\"2.0\">\r\n\r\n"
        "<channel>\r\n  <title>Old title</title>\r\n  <link>https://blog.example.org</link>\r\n"
        "  <description></description>\r\n"
        "  <item>\r\n    <title>Wednesday 16th December 2026</title>\r\n"
        "    <link>https://blog.example.org/home.php#wednesday_16th_december_2026</link>\r\n"
        "    <description><![CDATA[<p>two</p>]]></description>\r\n    <guid>2026_12</guid>\r\n"
        "  </item>\r\n"
        "<!--\r\n"
        "  <item>\r\n    <title>Monday 30th November 2026</title>\r\n"
        "    <link>https://blog.example.org/home.php#monday_30th_november_2026</link>\r\n"
        "    <description><![CDATA[<p>one</p>]]></description>\r\n    <guid>2026_11</guid>\r\n"
        "  </item>\r\n"
        "  <item>\r\n    <title>Monday 30th November 2026</title>\r\n"
        "    <link>https://blog.example.org/home.php#monday_30th_november_2026</link>\r\n"
        "    <description><![CDATA[<p>zero</p>]]></description>\r\n    <guid>2026_11</guid>\r\n"
        "    <pubDate>Mon, 30 Nov 2026 08:00:00 +0000</pubDate>\r\n"
        "  </item>\r\n"
        "-->\r\n</channel>\r\n\r\n</rss>\r\n";
    f.write(QStringLiteral("rss.xml"), old);
    // One item was visible in the old file. With two, the first item has to come out of the
    // comment while the other stays in.
    f.values.rssentries = 2;
    RssFeed feed(f.ctx);
    // The argument names the index page that the links leave. Links to home.php move to index.php
    // for the current month and to 2026_11.php for the finished one.
    ASSERT_TRUE(feed.GenXML(QStringLiteral("home.php")));

    // Parsed directly, because readFeed would fail on the guid 2026_11 that two items share.
    const ParsedFeed parsed = parseFeed(f.read(QStringLiteral("rss.xml")));
    ASSERT_TRUE(parsed.wellFormed) << parsed.error.toStdString();
    ASSERT_EQ(parsed.items.size(), 3); // nothing added
    EXPECT_EQ(parsed.title, QLatin1String("Field Notes"));
    EXPECT_EQ(parsed.visibleCount(), 2);
    EXPECT_EQ(parsed.items[0].link,
              QLatin1String("https://blog.example.org/index.php#wednesday_16th_december_2026"));
    EXPECT_EQ(parsed.items[1].link,
              QLatin1String("https://blog.example.org/2026_11.php#monday_30th_november_2026"));
    // Readers know these items by their guids: they stay as they are, repeats included.
    EXPECT_EQ(parsed.guids(), (QStringList{"2026_12", "2026_11", "2026_11"}));
    // Dates stay with their own items: none is made up, none borrowed from the next item.
    EXPECT_EQ(parsed.items[1].pubDate, QString());
    EXPECT_EQ(parsed.items[2].pubDate, QLatin1String("Mon, 30 Nov 2026 08:00:00 +0000"));
    EXPECT_EQ(f.uploads.lines(), QStringList{QStringLiteral("rss.xml")});

    // Written once, the feed is stable: regenerating changes nothing.
    const QByteArray first = f.read(QStringLiteral("rss.xml"));
    // The clock has not moved between the two runs, so even lastBuildDate has to come out the
    // same.
    ASSERT_TRUE(feed.GenXML());
    EXPECT_EQ(f.read(QStringLiteral("rss.xml")), first);

    // New entries get guids of their own beside them; the old ones still stand as they were.
    f.beginEntry(2026, 12, 17);
    // Two entries with the same day and bookmark. The first gets the month and the bookmark as its
    // guid; the second finds that taken and adds the clock's time, 20261217T214107.
    for (int n = 0; n < 2; ++n) {
        QString content = QStringLiteral("<p>new</p>");
        ASSERT_TRUE(feed.GenXML(content, entryTitleOf(f.session), bookmarkOf(f.session)));
    }
    const ParsedFeed continued = parseFeed(f.read(QStringLiteral("rss.xml")));
    EXPECT_EQ(continued.guids(), (QStringList{"2026_12#thursday_17th_december_2026_20261217T214107",
                                              "2026_12#thursday_17th_december_2026", "2026_12",
                                              "2026_11", "2026_11"}));
    f.checkFeedAtEnd = false; // the repeats are the old feed's own
}

// Follows the guid through its three forms: month and bookmark, then with the time added, then
// with a counter as well when even the second is the same.
TEST(RssFeed, AnEntryOnADayThatAlreadyHasOneGetsItsOwnGuid) {
    BlogFixture f;
    RssFeed feed(f.ctx);
    QString first = QStringLiteral("<p>morning</p>");
    ASSERT_TRUE(feed.GenXML(first, entryTitleOf(f.session), bookmarkOf(f.session)));
    // One hour on, from 21:41:07 to 22:41:07, which is the time seen in the second guid.
    f.clock.advance(3600);
    QString second = QStringLiteral("<p>evening</p>");
    ASSERT_TRUE(feed.GenXML(second, entryTitleOf(f.session), bookmarkOf(f.session)));
    f.clock.advance(0); // the same second again
    QString third = QStringLiteral("<p>night</p>");
    ASSERT_TRUE(feed.GenXML(third, entryTitleOf(f.session), bookmarkOf(f.session)));

    const ParsedFeed parsed = readFeed(f);
    EXPECT_EQ(parsed.guids(),
              (QStringList{QStringLiteral("2026_12#thursday_17th_december_2026_20261217T224107_2"),
                           QStringLiteral("2026_12#thursday_17th_december_2026_20261217T224107"),
                           QStringLiteral("2026_12#thursday_17th_december_2026")}));
}

// Checks both ways a character beyond ASCII travels: inside a description, where the reference
// itself is the text, and in titles, where the parser turns it back.
TEST(RssFeed, TextsOutsideAsciiBecomeReferencesAndTheFileStaysAscii) {
    BlogFixture f;
    f.values.rsstitle = QStringLiteral("Caf\u00e9 notes");
    RssFeed feed(f.ctx);
    // The last character lies beyond U+FFFF and takes two units in a QString. It has to become the
    // one reference 128512 and not one for each half, which XML would reject.
    QString content = QStringLiteral("<p>\u00e9 \u201cq\u201d \u2013 \U0001F600</p>");
    ASSERT_TRUE(feed.GenXML(content, QStringLiteral("Jeudi 17 d\u00e9cembre"),
                            QStringLiteral("jeudi_17_d\u00e9cembre")));
    EXPECT_EQ(content, QLatin1String("<p>&#233; &#8220;q&#8221; &#8211; &#128512;</p>"));

    const QByteArray bytes = f.read(QStringLiteral("rss.xml"));
    EXPECT_TRUE(isAscii(bytes));
    const ParsedFeed parsed = readFeed(f);
    ASSERT_EQ(parsed.items.size(), 1);
    EXPECT_EQ(parsed.title, QStringLiteral("Caf\u00e9 notes"));
    EXPECT_EQ(parsed.items[0].title, QStringLiteral("Jeudi 17 d\u00e9cembre"));
    // The description sits in a CDATA section, where references are not decoded, so it reads back
    // as the rewritten text and not as the letters first given.
    EXPECT_EQ(parsed.items[0].description, content);
}

// Each old feed here has an item that cannot be taken over. GenXML must then return false, report
// once and leave the file exactly as it found it.
TEST(RssFeed, AMalformedOldFeedIsReportedAndLeftAsItWas) {
    // Ends at the "<" because the name of the missing element differs from row to row. Items are
    // counted from 1 in the message.
    const QLatin1String incomplete("': item 1 has no complete <");
    const struct {
        const char* old;
        QLatin1String says; // after the file's name
    } feeds[] = {
        {"<rss><channel><item><title>t</title><link>l</link><description>d</description>"
         "<guid>2026_12</item></channel></rss>",
         incomplete},
        {"<rss><channel><item><title>t</title><link>l</link></item></channel></rss>", incomplete},
        {"<item><title>t", incomplete},
        // Valid XML, but the texts are read only up to the end inside the comment, and the
        // inner guid's end.
        {"<rss><channel><item><title>t<!-- </title> --></title><link>l</link>"
         "<description>d</description><guid>2026_12#a</guid></item></channel></rss>",
         QLatin1String("': its items could not be written back as valid XML")},
        {"<rss><channel><item><title>t</title><link>l</link><description>d</description>"
         "<guid>2026_12#a<item><guid>b</guid></item>c</guid></item></channel></rss>",
         QLatin1String("': its items could not be written back as valid XML")},
    };
    // In the row with the inner comment, the title is read as "t<!-- ", which opens a comment and
    // never closes it. This is why the item cannot be written back as valid XML.
    for (const auto& [old, says] : feeds) {
        SCOPED_TRACE(old);
        BlogFixture f;
        f.checkFeedAtEnd = false; // broken on purpose
        f.write(QStringLiteral("rss.xml"), old);
        RssFeed feed(f.ctx);
        // Holds an item tag, so the last check can tell whether the text was rewritten even though
        // the call failed.
        QString content = QStringLiteral("<p><item></p>");
        EXPECT_FALSE(feed.GenXML(content, entryTitleOf(f.session), bookmarkOf(f.session)));

        ASSERT_EQ(f.ui.messages.size(), 1);
        EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::Critical);
        EXPECT_EQ(f.ui.messages[0].title, QLatin1String("Generate XML Error"));
        const QString text = f.ui.messages[0].text;
        EXPECT_TRUE(text.startsWith(
            QLatin1String("An error occurred when attempting to generate the RSS XML file - '") +
            f.path(QStringLiteral("rss.xml")) + says))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QLatin1String(", 2"))) << text.toStdString();
        EXPECT_EQ(f.read(QStringLiteral("rss.xml")), QByteArray(old));
        // Nothing is queued either, so a failed run cannot send the old file out as if it were
        // new.
        EXPECT_TRUE(f.uploads.lines().isEmpty());
        // The caller still gets the text as the feed would have held it.
        EXPECT_EQ(content, QLatin1String("<p>&lt;item&gt;</p>"));
    }
}

// The counterpart for failed writing: the old feed raises no complaint, but the result cannot be
// put in place.
TEST(RssFeed, AFeedThatCannotBeWrittenIsReported) {
    BlogFixture f;
    // A folder where the feed should be stops even root from replacing it.
    ASSERT_TRUE(QDir(f.values.blog).mkpath(QStringLiteral("rss.xml/keep")));
    RssFeed feed(f.ctx);
    QString content = QStringLiteral("<p>x</p>");
    EXPECT_FALSE(feed.GenXML(content, entryTitleOf(f.session), bookmarkOf(f.session)));
    ASSERT_EQ(f.ui.messages.size(), 1);
    EXPECT_EQ(f.ui.messages[0].title, QLatin1String("Generate XML Error"));
    EXPECT_TRUE(f.ui.messages[0].text.contains(f.path(QStringLiteral("rss.xml"))));
    EXPECT_TRUE(QDir(f.path(QStringLiteral("rss.xml/keep"))).exists());
    EXPECT_TRUE(f.uploads.lines().isEmpty());
}

// What the splice takes over is the old feed's bytes themselves: only what is new or changed
// is made anew, so that a feed of long entries costs little more than its changes. In a new
// month every link changes, and only the links are made anew.
TEST(RssFeed, ASplicedFeedIsMadeOfTheOldFeedsBytes) {
    const struct {
        const char* name;
        QDate day;
        // Upper limit in bytes for the pieces that do not lie in the old feed. The new month
        // allows 80 more for each of the 30 links, 6400 in all; the link of 28 January, for
        // example, takes 24 + 13 + 27 = 64 characters.
        qsizetype mostMadeAnew;
    } cases[] = {
        {"the same month", QDate(2026, 1, 31), 4000},
        {"a new month", QDate(2026, 2, 1), 4000 + 30 * 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BlogFixture f;
        f.values.rssentries = 5;
        RssFeed feed(f.ctx);
        for (int n = 1; n <= 30; ++n) {
            f.beginEntry(2026, 1, n);
            // A thousand letters for each entry make the old feed more than 30000 bytes long, so
            // copying the descriptions would break the limit at once.
            QString content = QStringLiteral("<p>Entry %1: %2</p>").arg(n).arg(QString(1000, u'x'));
            ASSERT_TRUE(feed.GenXML(content, entryTitleOf(f.session), bookmarkOf(f.session)));
        }
        const QByteArray old = f.read(QStringLiteral("rss.xml"));
        f.beginEntry(c.day.year(), c.day.month(), c.day.day());
        QString content = QStringLiteral("<p>New</p>");
        const std::optional<RssFeed::Text> text = feed.feedText(
            content, entryTitleOf(f.session), bookmarkOf(f.session), RssFeed::Method::Spliced);
        ASSERT_TRUE(text.has_value());
        // Found by content, because the feed has read the file into a buffer of its own. The
        // pieces have to be compared with that buffer's addresses, not with those of the copy read
        // here.
        const auto oldBytes = std::find(text->held.begin(), text->held.end(), old);
        ASSERT_NE(oldBytes, text->held.end());
        const char* from = oldBytes->constData();
        qsizetype madeAnew = 0;
        for (const QByteArrayView piece : text->pieces) {
            // A piece counts as old only if it lies wholly within the old feed's buffer. Equal
            // bytes stored anywhere else count as made anew.
            if (piece.data() < from || piece.data() + piece.size() > from + old.size())
                madeAnew += piece.size();
        }
        EXPECT_GT(old.size(), 30000);
        EXPECT_LT(madeAnew, c.mostMadeAnew);
        // Saving bytes must not change the feed. The call above wrote nothing, so the rebuild
        // starts from the same old file.
        EXPECT_EQ(joined(text),
                  joined(feed.feedText(content, entryTitleOf(f.session), bookmarkOf(f.session),
                                       RssFeed::Method::Rebuilt)));
    }
}

TEST(RssFeed, ASplicedFeedIsByteForByteTheRebuiltOne) {
    // Each row leaves a feed in the blog folder and sets the day of one more entry. Where
    // the feed is in the shape this program writes, the splice takes it; either way the
    // feed written is the one that reading every item back gives.
    const auto days = [](BlogFixture& f, int first, int last, const QString& text) {
        RssFeed feed(f.ctx);
        for (int n = first; n <= last; ++n) {
            const QDate day = QDate(2026, 1, 1).addDays(n - 1);
            f.beginEntry(day.year(), day.month(), day.day());
            QString content = text.arg(n);
            ASSERT_TRUE(feed.GenXML(content, entryTitleOf(f.session), bookmarkOf(f.session)));
        }
    };
    const QString plain = QStringLiteral("<p>Entry %1</p>");
    // Replaces the first match of the pattern in the feed, or every one.
    const auto edit = [](BlogFixture& f, const char* pattern, const char* with, bool all = false) {
        QString xml = QString::fromLatin1(f.read(QStringLiteral("rss.xml")));
        const QRegularExpression re{QLatin1String(pattern)};
        const QRegularExpressionMatch m = re.match(xml);
        // A pattern that no longer matches must fail loudly. Otherwise the row would test an
        // unedited feed and seem to pass.
        ASSERT_TRUE(m.hasMatch()) << pattern;
        if (all)
            xml.replace(re, QLatin1String(with));
        else
            xml.replace(m.capturedStart(), m.capturedLength(), QLatin1String(with));
        f.write(QStringLiteral("rss.xml"), xml.toLatin1());
    };
    struct Case {
        const char* name;
        std::function<void(BlogFixture&)> setUp;
        // Whether the splice is expected to take the feed. Where it is not, Method::Spliced has to
        // give no text at all, never a different one.
        bool spliced;
        const char* oldIndex = ""; // the index page name that links leave
    };
    const Case cases[] = {
        {"no feed yet", [](BlogFixture&) {}, true},
        {"visible and hidden items",
         [&](BlogFixture& f) {
             f.values.rssentries = 3;
             days(f, 1, 10, plain);
         },
         true},
        {"a new month: last month's items link to its page",
         [&](BlogFixture& f) {
             f.values.rssentries = 3;
             days(f, 1, 10, plain);
             // Moves the session into February, so the ten January items have to change from the
             // index to 2026_01.php, in the comment as well as outside it.
             f.beginEntry(2026, 2, 1);
         },
         true},
        {"links that leave a former index page",
         [&](BlogFixture& f) {
             f.values.rssentries = 3;
             // The items are written with links to home.php, then the name is set back. The row's
             // last value tells the feed which page the links leave.
             f.values.indx = QStringLiteral("home");
             days(f, 1, 10, plain);
             f.values.indx = QStringLiteral("index");
         },
         true, "home.php"},
        {"links that leave a former index page for last month's",
         [&](BlogFixture& f) {
             f.values.rssentries = 3;
             f.values.indx = QStringLiteral("home");
             days(f, 1, 10, plain);
             f.values.indx = QStringLiteral("index");
             // Both changes meet here: the links have to go straight from home.php to 2026_01.php,
             // and must not end up at index.php.
             f.beginEntry(2026, 2, 1);
         },
         true, "home.php"},
        {"a full feed drops its oldest item",
         [&](BlogFixture& f) {
             f.values.rssentries = 20;
             // The last of these days is in April, so the session stays on it and the new entry
             // shares its day with the newest item. Its guid therefore needs the time added.
             days(f, 1, RssFeed::maxItems, plain);
         },
         true},
        {"fewer items shown than when written",
         [&](BlogFixture& f) {
             f.values.rssentries = 10;
             days(f, 1, 15, plain);
             // With the new entry on top, only it and entry 15 show. Entries 14 to 6, written as
             // plain text, have to be escaped and moved into the comment.
             f.values.rssentries = 2;
         },
         true},
        {"more items shown than when written",
         [&](BlogFixture& f) {
             f.values.rssentries = 2;
             days(f, 1, 15, plain);
             // The other direction: the new entry and 15 to 5 show, so 13 to 5 leave the comment
             // and need their escapes undone.
             f.values.rssentries = 12;
         },
         true},
        {"hidden text with dashes and percent signs",
         [&](BlogFixture& f) {
             f.values.rssentries = 1;
             // The dash in the page name puts one into every link, so a hidden link has to be
             // recognised in its escaped form.
             f.values.indx = QStringLiteral("front-page");
             // QString::arg replaces only the lowest-numbered marker, here %1. The "%2D" and "%25"
             // look like markers 2 and 25 but stay as they are.
             days(f, 1, 6, QStringLiteral("<p>%1: 50% -- off - <!-- x --> %2D %25</p>"));
         },
         true},
        {"entry text that looks like feed markup",
         [&](BlogFixture& f) {
             f.values.rssentries = 2;
             days(f, 1, 4,
                  QStringLiteral("<p>%1 ]]> </description> <item> <![CDATA[ <pubDate>x</p>"));
         },
         true},
        {"items without a date, or with an empty one",
         [&](BlogFixture& f) {
             f.values.rssentries = 2;
             days(f, 1, 5, plain);
             // Entry 5 loses its date line altogether. The first date left is then that of entry
             // 4, which the next edit empties.
             edit(f, "    <pubDate>[^<]*</pubDate>\r\n", "");
             edit(f, "<pubDate>[^<]+</pubDate>", "<pubDate></pubDate>");
         },
         true},
        {"a feed indented by hand",
         [&](BlogFixture& f) {
             f.values.rssentries = 2;
             days(f, 1, 5, plain);
             // Only the elements inside items are indented by four spaces, so the item tags keep
             // their place while their contents get a tab and a bare line feed.
             edit(f, "\r\n    <", "\n\t<", true);
         },
         true},
        {"a control character put into an item",
         [&](BlogFixture& f) {
             days(f, 1, 3, plain);
             // XML 1.0 forbids this character. The space after it also ends the escape in the
             // source, since "\x0b2" would be read as one longer number.
             edit(f, "<p>Entry 2</p>", "<p>Entry\x0b 2</p>");
         },
         false},
        {"the comment of an earlier version",
         [&](BlogFixture& f) {
             f.values.rssentries = 1;
             days(f, 1, 3, plain);
             // Cuts the opening down to a bare "<!--", the sign of the older way of escaping,
             // which the splice leaves to the rebuild.
             edit(f, "<!-- older items[^\r]*", "<!--");
         },
         false},
        {"guids of the bare month",
         [&](BlogFixture& f) {
             days(f, 1, 2, plain);
             // Links contain a "#" too, but the pattern cannot cross a "<" and has to end at
             // "</guid>", so they are left alone.
             edit(f, "#[^<]*</guid>", "</guid>", true);
         },
         true},
        {"guids of the bare month in the layout of the first feeds, one hidden",
         [&](BlogFixture& f) {
             f.values.rssentries = 1;
             days(f, 1, 3, plain);
             edit(f, " isPermaLink=\"false\">2026_01#[^<]*</guid>", ">2026_01</guid>", true);
         },
         true},
        {"two items made alike by hand",
         [&](BlogFixture& f) {
             days(f, 1, 3, plain);
             // Entry 2 now has the guid of entry 3. Both have to be kept, since readers already
             // know the items by them.
             edit(f, "#friday_2nd_january_2026</guid>", "#saturday_3rd_january_2026</guid>");
         },
         true},
        {"an old guid that the new entry's would repeat",
         [&](BlogFixture& f) {
             days(f, 1, 3, plain);
             // The new entry will fall on Tuesday 20 January, so this gives an old item the guid
             // it would get. The new one has to give way and add its time.
             edit(f, "#friday_2nd_january_2026</guid>", "#tuesday_20th_january_2026</guid>");
         },
         true},
        {"markup put into a title by hand",
         [&](BlogFixture& f) {
             days(f, 1, 3, plain);
             edit(f, "<title>Friday[^<]*</title>", "<title>Friday <b>2nd</b></title>");
         },
         false},
        {"sections in a title and a link, one where the text starts",
         [&](BlogFixture& f) {
             f.values.rssentries = 2;
             days(f, 1, 4, plain);
             // Friday's title is in a hidden item and Saturday's link in a visible one, so a
             // closing tag inside a section is met both in the comment and outside it.
             edit(f, "<title>Friday[^<]*</title>", "<title><![CDATA[a </title> b]]></title>");
             edit(f, "<link>[^<]*saturday[^<]*</link>",
                  "<link>https://blog.example.org/notes/index.php#x<![CDATA[</link>]]></link>");
         },
         true},
        {"a bare dash in hidden text",
         [&](BlogFixture& f) {
             f.values.rssentries = 1;
             days(f, 1, 4, QStringLiteral("<p>%1 - 5%</p>"));
             edit(f, "%2D 5%25", "- 5%25");
         },
         false},
        {"a percent sign in hidden text that is no escape",
         [&](BlogFixture& f) {
             f.values.rssentries = 1;
             days(f, 1, 4, QStringLiteral("<p>%1 - 5%</p>"));
             // The "%" is now followed by "<", which no escape contains. The splice has to notice
             // this instead of carrying the bytes over.
             edit(f, "%2D 5%25", "%2D 5%");
         },
         false},
        {"a reference to a control character at the end of a title",
         [&](BlogFixture& f) {
             days(f, 1, 3, plain);
             // A reference does not help: XML 1.0 forbids the character whether it is written raw
             // or by number.
             edit(f, "2nd January 2026</title>", "2nd January 2026&#1;</title>");
         },
         false},
        {"a control character far into a long description",
         [&](BlogFixture& f) {
             days(f, 1, 3, plain);
             // The character comes 78 characters into the description, past two full runs of
             // thirty-two, so checking the beginning alone would miss it.
             edit(f, "<p>Entry 2</p>",
                  "<p>Entry 2 is long enough to be read thirty two bytes at a time, and then "
                  "some\x0b more</p>");
         },
         false},
        {"a bare dash far into long hidden text",
         [&](BlogFixture& f) {
             f.values.rssentries = 1;
             days(f, 1, 4,
                  QStringLiteral("<p>%1 is long enough to be read thirty two bytes at a time, "
                                 "and then some - 5% and a good deal more after that</p>"));
             edit(f, "%2D 5%25", "- 5%25");
         },
         false},
        {"escapes far into long hidden text",
         [&](BlogFixture& f) {
             f.values.rssentries = 1;
             days(f, 1, 4,
                  QStringLiteral("<p>%1 is long enough to be read thirty two bytes at a time, "
                                 "and then some - 5% &#233;</p>"));
         },
         true},
        {"a reference to a noncharacter inside a long description",
         [&](BlogFixture& f) {
             days(f, 1, 3, plain);
             // U+FFFE is not a character XML allows, and written as a reference it is plain ASCII,
             // so looking for bytes out of range would not find it.
             edit(f, "<p>Entry 3</p>",
                  "<p>Entry 3, long enough &#xFFFE; to be read sixteen bytes at a time</p>");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlogFixture f;
        f.values.blogfolurl = QStringLiteral("https://blog.example.org/notes");
        // A start in January for the rows that publish nothing themselves. Rows that need another
        // day move the session in their own step.
        f.beginEntry(2026, 1, 1);
        c.setUp(f);
        // No row publishes later than 15 January without leaving the month, so the 20th is a day
        // without an entry. Rows that moved on to another month keep the day they chose.
        if (f.session.blogmonth == QLatin1String("2026_01") && f.exists(QStringLiteral("rss.xml")))
            f.beginEntry(2026, 1, 20);
        const QString title = entryTitleOf(f.session);
        const QString bookmark = bookmarkOf(f.session);
        RssFeed feed(f.ctx);
        // Runs one method on the same old feed, day and clock, with the content made anew each
        // time. As nothing is written, the order of the three calls does not matter.
        const auto make = [&](RssFeed::Method method) {
            QString content = QStringLiteral("<p>The new one - 10%</p>");
            return joined(
                feed.feedText(content, title, bookmark, method, QLatin1String(c.oldIndex)));
        };
        // The rebuild is the measure for the others. It has to give a text in every row, including
        // those the splice turns down.
        const std::optional<QByteArray> rebuilt = make(RssFeed::Method::Rebuilt);
        ASSERT_TRUE(rebuilt.has_value());
        const std::optional<QByteArray> spliced = make(RssFeed::Method::Spliced);
        EXPECT_EQ(spliced.has_value(), c.spliced);
        if (spliced) {
            EXPECT_EQ(*spliced, *rebuilt);
        }
        // Best has to match whether or not the splice applies, so a feed the splice declines still
        // gets its new entry.
        EXPECT_EQ(make(RssFeed::Method::Best), rebuilt);
        EXPECT_TRUE(f.ui.messages.isEmpty());
        const ParsedFeed parsed = parseFeed(*rebuilt);
        // A feed the splice declines may carry a character that XML forbids over into the rebuilt
        // text, so being well formed is required only of the other rows.
        EXPECT_TRUE(parsed.wellFormed || !c.spliced) << parsed.error.toStdString();
        // The old items keep their guids, whatever they are; the new one has one of its own.
        const ParsedFeed before = parseFeed(f.read(QStringLiteral("rss.xml")));
        const QStringList guids = parsed.guids();
        ASSERT_FALSE(guids.isEmpty());
        EXPECT_EQ(guids.count(guids.first()), 1) << guids.join(' ').toStdString();
        if (before.wellFormed) {
            // Skips the new item and compares the rest in order. In the full feed 98 of the 99 old
            // guids remain, so the list to compare with is cut to that length.
            EXPECT_EQ(guids.mid(1), before.guids().mid(0, guids.size() - 1));
        }
        // The file in the folder is still the edited old one, so the fixture's closing check makes
        // sense only where that feed was sound and had no repeated guids.
        f.checkFeedAtEnd = c.spliced && before.guidsUnique();
    }
}
