// SPDX-License-Identifier: GPL-3.0-or-later
// What new feed items carry as the feed options choose: the whole entry beside the summary,
// and a title with the entry's first heading; items already in the feed keep what they have.
#include "AddEntryFixture.h"
#include "publish/EntryHeading.h"
#include "publish/FeedOptions.h"
#include "publish/RssFeed.h"
#include "publish/tests/FeedReader.h"

#include <gtest/gtest.h>

namespace inkwick::test {
namespace {

// The numbered words alone make 1090 characters (10 of 6, 90 of 7 and 50 of 8, spaces included),
// more than the 708 a summary may hold. An item that ends in "word149 the end." therefore carries
// the whole entry.
QString longEntry(const QString& heading) {
    QString entry = QStringLiteral("<h4>%1</h4>\r\n<p>See <a href=\"about.php\">me</a> and "
                                   "<img src=\"pictures/p.jpg\" alt=\"p\"> ")
                        .arg(heading);
    for (int i = 0; i < 150; ++i)
        entry += QStringLiteral("word%1 ").arg(i);
    return entry + QStringLiteral("the end.</p>");
}

TEST(FeedItems, TheWholeEntryGoesBesideTheSummaryAndStaysWithItsItem) {
    Blog b;
    b.values.blogfolurl = QStringLiteral("https://example.org/blog");
    // Two items stay visible, so the third and fourth entries below push the first two into
    // hiding.
    b.values.rssentries = 2;
    ASSERT_TRUE(b.add(longEntry(QStringLiteral("Before"))).published);
    // The option is stored between the two entries, so only the second is added under it.
    FeedOptions{.wholeEntry = true}.store(b.settings);
    ASSERT_TRUE(b.add(longEntry(QStringLiteral("Whole"))).published);

    QByteArray rss = b.read(QStringLiteral("rss.xml"));
    EXPECT_TRUE(rss.contains("<rss version=\"2.0\" xmlns:atom=\"http://www.w3.org/2005/Atom\" "
                             "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">"));
    ParsedFeed feed = parseFeed(rss);
    ASSERT_TRUE(feed.wellFormed) << feed.error.toStdString();
    ASSERT_EQ(feed.items.size(), 2);
    // The new item: the summary as before, the whole entry with its links absolute.
    EXPECT_TRUE(feed.items[0].description.endsWith(QStringLiteral("...</p>")))
        << feed.items[0].description.right(80).toStdString() << "\n"
        << feed.items[0].encoded.left(200).toStdString();
    // The line break typed as \r\n after the heading reads back from the feed as \n alone.
    EXPECT_TRUE(feed.items[0].encoded.startsWith(QStringLiteral(
        "<h4>Whole</h4>\n<p>See <a href=\"https://example.org/blog/about.php\">me"
        "</a> and <img src=\"https://example.org/blog/pictures/p.jpg\" alt=\"p\">")));
    EXPECT_TRUE(feed.items[0].encoded.endsWith(QStringLiteral("word149 the end.</p>")));
    // The item made before keeps its summary alone.
    EXPECT_TRUE(feed.items[1].encoded.isEmpty());

    // Back to summaries: the whole entry stays with its item through the feed's rewriting,
    // into the comment that keeps the older items and out of it again.
    FeedOptions{}.store(b.settings);
    ASSERT_TRUE(b.add(QStringLiteral("<p>Third</p>")).published);
    ASSERT_TRUE(b.add(QStringLiteral("<p>Fourth - with -- dashes %</p>")).published);
    feed = parseFeed(b.read(QStringLiteral("rss.xml")));
    ASSERT_EQ(feed.items.size(), 4);
    // The newest item comes first: Fourth is 0, Third 1, Whole 2 and Before 3. With two visible,
    // Whole is now among the hidden ones and must still have its full text.
    EXPECT_TRUE(feed.items[2].hidden);
    EXPECT_TRUE(feed.items[0].encoded.isEmpty());
    EXPECT_TRUE(feed.items[2].encoded.startsWith(QStringLiteral("<h4>Whole</h4>")));
    EXPECT_TRUE(feed.items[2].encoded.endsWith(QStringLiteral("word149 the end.</p>")));
    // A limit above the four items brings the hidden ones back when the feed is generated anew.
    b.values.rssentries = 10;
    ASSERT_TRUE(RssFeed(b.ctx).GenXML());
    feed = parseFeed(b.read(QStringLiteral("rss.xml")));
    ASSERT_EQ(feed.visibleCount(), 4);
    EXPECT_TRUE(feed.items[2].encoded.endsWith(QStringLiteral("word149 the end.</p>")));
    // The option is off by now, but an item still uses the content prefix, and the feed would not
    // be well-formed for a namespace-aware reader without its declaration.
    EXPECT_TRUE(b.read(QStringLiteral("rss.xml")).contains("xmlns:content="));
}

TEST(FeedItems, AWholeEntryCannotEndItsItemEarly) {
    Blog b;
    b.values.blogfolurl = QStringLiteral("https://example.org/blog");
    FeedOptions{.wholeEntry = true}.store(b.settings);
    // The text holds the end of a CDATA section, the closing tags of its own element and item, and
    // the start of another item.
    const QString tricky = QStringLiteral(
        "<p>x ]]> y </content:encoded> </item> <item> <![CDATA[ <title>z</title></p>");
    ASSERT_TRUE(b.add(tricky).published);
    // A second entry makes the feed be written again with the first item already in it, so the
    // text has to survive being read back too.
    ASSERT_TRUE(b.add(QStringLiteral("<p>Next</p>")).published);
    const ParsedFeed feed = parseFeed(b.read(QStringLiteral("rss.xml")));
    ASSERT_TRUE(feed.wellFormed) << feed.error.toStdString();
    ASSERT_EQ(feed.items.size(), 2);
    // The item tags and the CDATA opening come back as character references, which a browser shows
    // as the same characters. The "]]>" and the closing content tag come back just as typed.
    EXPECT_EQ(feed.items[1].encoded,
              QStringLiteral("<p>x ]]> y </content:encoded> &lt;/item&gt; &lt;item&gt; "
                             "&lt;![CDATA[ <title>z</title></p>"));
    EXPECT_EQ(feed.items[0].encoded, QStringLiteral("<p>Next</p>"));
}

TEST(FeedItems, TitlesWithTheFirstHeadingForNewItemsOnly) {
    Blog b;
    ASSERT_TRUE(b.add(QStringLiteral("<h4>Not in the title</h4>")).published);
    FeedOptions{.headingInTitle = true}.store(b.settings);
    // The title takes the first heading although a paragraph precedes it. Inner tags are dropped,
    // references become characters, and the non-breaking space becomes an ordinary one.
    ASSERT_TRUE(b.add(QStringLiteral("<p>x</p><h4>Snow &amp; <i>ice</i> &#8211; at&nbsp;last "
                                     "&lt;3</h4><h5>Not this</h5>"))
                    .published);
    ASSERT_TRUE(b.add(QStringLiteral("<p>No heading</p>")).published);
    const QByteArray rss = b.read(QStringLiteral("rss.xml"));
    const ParsedFeed feed = parseFeed(rss);
    ASSERT_TRUE(feed.wellFormed) << feed.error.toStdString();
    // Newest first: the entry without a heading has the bare date with no colon, and so has the
    // oldest, added before the option was set.
    EXPECT_EQ(feed.titles(),
              (QStringList{QStringLiteral("Thursday 17th December 2026"),
                           QString::fromUtf8("Thursday 17th December 2026: Snow & ice \u2013 at "
                                             "last <3"),
                           QStringLiteral("Thursday 17th December 2026")}));
    // In the file itself the plain title is escaped again: & and < as named references, the dash
    // as a numeric one.
    EXPECT_TRUE(rss.contains("<title>Thursday 17th December 2026: Snow &amp; ice &#8211; at last "
                             "&lt;3</title>"));
}

TEST(FeedItems, TheFirstHeadingAsPlainText) {
    // Tags match in either case, and a line break with the spaces around it becomes one space.
    // References that stand for no character stay as typed. An empty first heading gives an empty
    // result rather than the second heading, and a heading that is never closed counts as none.
    const std::pair<const char*, const char*> cases[] = {
        {"<h4>Frost</h4>", "Frost"},
        {"<p>a</p>\r\n<H5 class=\"x\">Caf&eacute; <b>open</b>\r\n again</H5>",
         "Caf\u00e9 open again"},
        {"<h2>&quot;Q&quot; &amp; A &#x2014; &unknown; &#0;</h2>",
         "\"Q\" & A \u2014 &unknown; &#0;"},
        {"<h4></h4><h5>Second</h5>", ""},
        {"<p>No heading</p>", ""},
        {"<h4>Open only", ""},
    };
    for (const auto& [entry, heading] : cases) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(EntryHeading::firstOf(QString::fromUtf8(entry)), QString::fromUtf8(heading));
    }
}

TEST(FeedItems, OptionsReadBackAndStartAsFeedsAlwaysWere) {
    SettingsFile settings;
    // Settings that hold nothing yet must read as the defaults.
    EXPECT_EQ(FeedOptions::of(settings), FeedOptions{});
    // The defaults come last, after both options were on, so storing them has to overwrite what
    // was there and not merely leave it out.
    for (const FeedOptions options : {FeedOptions{true, false}, FeedOptions{false, true},
                                      FeedOptions{true, true}, FeedOptions{}}) {
        options.store(settings);
        EXPECT_EQ(FeedOptions::of(settings), options);
    }
    // A value that is not recognised reads as the whole entry being off.
    settings.SetValue(QStringLiteral("FeedItems"), QStringLiteral("something else"));
    EXPECT_FALSE(FeedOptions::of(settings).wholeEntry);
}

} // namespace
} // namespace inkwick::test
