// SPDX-License-Identifier: GPL-3.0-or-later
// A blog that an earlier version made, continued with this one. Its files are kept in
// fixtures/old-blog as that version wrote them: its templates (the feed icon as a
// right-aligned paragraph, which its blog.css styles as p[align]; the "Last updated" line
// moved to the foot of the index page), three months of pages with a day's second entry
// under the day's own bookmark, and a feed in the first layout with the bare month as guid.
#include "publish/AddEntry.h"
#include "publish/tests/AddEntryFixture.h"
#include "publish/tests/BlogFixture.h"
#include "publish/tests/FeedReader.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace inkwick;
using namespace inkwick::test;

namespace {

using Tree = QMap<QString, QByteArray>;

const QString fixture = QStringLiteral(INKWICK_TEST_FIXTURES_DIR "/old-blog");

Tree fixtureTree() {
    Tree tree;
    const QDir dir(fixture);
    for (const QString& leaf : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (leaf == QLatin1String(".gitattributes"))
            continue;
        QFile f(dir.filePath(leaf));
        if (f.open(QIODevice::ReadOnly))
            tree.insert(leaf, f.readAll());
    }
    return tree;
}

// Replaces the one occurrence of `what`.
QByteArray replacedOnce(QByteArray text, const QByteArray& what, const QByteArray& with) {
    EXPECT_EQ(text.count(what), 1) << what.toStdString();
    return text.replace(what, with);
}

QByteArray withStamp(const QByteArray& page, const QByteArray& stamp) {
    const QByteArray open = "<!--lastupdated-->";
    const qsizetype from = page.indexOf(open) + open.size();
    const qsizetype to = page.indexOf("<!--/lastupdated-->");
    EXPECT_TRUE(from >= open.size() && to >= from);
    return page.left(from) + stamp + page.mid(to);
}

// The old templates' entry, as it goes in at the marker.
QByteArray entry(const QByteArray& bookmark, const QByteArray& longdate, const QByteArray& text) {
    return "<!--New blog entry-->\r\n<!--inkwick:entry " + bookmark +
           "-->\r\n<article class=\"entry\" id=\"" + bookmark +
           "\">\r\n<h3 class=\"entry-date\"><a href=\"#" + bookmark + "\">" + longdate +
           "</a></h3>\r\n" + text + "\r\n</article>\r\n<!--/inkwick:entry-->\r\n";
}

// The files whose bytes differ between the two trees, or that only one of them has.
QStringList changed(const Tree& before, const Tree& after) {
    QStringList out;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (before.value(it.key()) != it.value() || !before.contains(it.key()))
            out << it.key();
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            out << it.key();
    }
    return out;
}

// The feed's old items, after the new one in front, are the old feed's as they were:
// the same guid, title, text and date, and the same link but where the month they link
// to has just been archived.
void expectOldItemsKept(const ParsedFeed& before, const ParsedFeed& after,
                        const QString& archivedMonth = QString()) {
    ASSERT_EQ(after.items.size(), before.items.size() + 1);
    for (qsizetype i = 0; i < before.items.size(); ++i) {
        SCOPED_TRACE(before.items[i].title.toStdString());
        const FeedItem& was = before.items[i];
        const FeedItem& is = after.items[i + 1];
        EXPECT_EQ(is.guid, was.guid);
        EXPECT_EQ(is.title, was.title);
        EXPECT_EQ(is.description, was.description);
        EXPECT_EQ(is.pubDate, was.pubDate);
        QString link = was.link;
        if (!archivedMonth.isEmpty() && was.guid.startsWith(archivedMonth))
            link.replace(QLatin1String("/index.php#"), "/" + archivedMonth + ".php#");
        EXPECT_EQ(is.link, link);
    }
}

} // namespace

TEST(Upgrade, AnOldBlogGoesOnWithTheNextEntryAndTheNextMonthAndKeepsWhatItHas) {
    Blog b;
    b.values.rssentries = 3;
    const Tree old = fixtureTree();
    ASSERT_EQ(old.size(), 16) << "fixture files missing in " << fixture.toStdString();
    for (auto it = old.begin(); it != old.end(); ++it)
        b.write(it.key(), it.value());
    b.settings.SetValue(lastBlogMonth, QStringLiteral("2026_12"));
    const ParsedFeed oldFeed = parseFeed(old.value("rss.xml"));
    ASSERT_TRUE(oldFeed.wellFormed) << oldFeed.error.toStdString();
    ASSERT_EQ(oldFeed.guids(), (QStringList{"2026_12", "2026_11", "2026_11", "2026_10"}));

    // A second entry on the day of the last one, in the same month.
    b.beginEntry(2026, 12, 3, 22, 15, 0);
    ASSERT_TRUE(b.add(QStringLiteral("<p>Snow now.</p>")).published)
        << b.ui.messageTexts().join('\n').toStdString();
    EXPECT_TRUE(b.ui.messages.isEmpty()) << b.ui.messageTexts().join('\n').toStdString();

    // Only the index page (the entry on top, the stamp at the foot renewed), the preview and
    // the feed change; the header is made again exactly as it was, its icon in the old form.
    Tree expected = old;
    expected["index.php"] =
        withStamp(replacedOnce(old.value("index.php"), "<!--New blog entry-->",
                               entry("thursday_3rd_december_2026-2",
                                     "Thursday 3<sup>rd</sup> December 2026", "<p>Snow now.</p>")),
                  "Thursday 03 December 2026 10:15:00 PM");
    expected["blogpreview.htm"] = "<p>Snow now.</p>";
    Tree now = b.tree();
    const ParsedFeed afterEntry = parseFeed(now.take("rss.xml"));
    // A blog with an address gets its sitemap with its next entry: the index page and the two
    // archives, the index page changed today.
    EXPECT_EQ(now.take("sitemap.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\r\n"
              "  <url><loc>https://blog.example.org/</loc><lastmod>2026-12-03</lastmod></url>\r\n"
              "  <url><loc>https://blog.example.org/2026_10.php</loc><lastmod>2026-12-03</lastmod>"
              "</url>\r\n"
              "  <url><loc>https://blog.example.org/2026_11.php</loc><lastmod>2026-12-03</lastmod>"
              "</url>\r\n"
              "</urlset>\r\n");
    Tree compared = expected;
    compared.remove("rss.xml");
    EXPECT_EQ(now, compared);
    EXPECT_TRUE(b.read("header.php").contains("<p align=\"right\">"));
    EXPECT_EQ(b.uploads.lines(), (QStringList{"index.php", "header.php", "footer.php", "rss.xml",
                                              "blogpreview.htm", "sitemap.xml"}));
    for (const QString& leaf : changed(old, b.tree()))
        EXPECT_TRUE(b.uploads.contains(leaf)) << leaf.toStdString();

    ASSERT_TRUE(afterEntry.wellFormed) << afterEntry.error.toStdString();
    EXPECT_EQ(afterEntry.items.value(0).guid, "2026_12#thursday_3rd_december_2026-2");
    EXPECT_EQ(afterEntry.items.value(0).link,
              "https://blog.example.org/index.php#thursday_3rd_december_2026-2");
    EXPECT_EQ(afterEntry.visibleCount(), 3);
    expectOldItemsKept(oldFeed, afterEntry);

    // The first entry of a new month: December's index page becomes its archive as it stood,
    // a fresh index page is made from the blog's own template, the stamp again at its foot.
    const Tree beforeMonth = b.tree();
    b.uploads.clear();
    b.beginEntry(2027, 1, 2, 10, 0, 0);
    ASSERT_TRUE(b.add(QStringLiteral("<p>New year.</p>")).published)
        << b.ui.messageTexts().join('\n').toStdString();
    EXPECT_TRUE(b.ui.messages.isEmpty()) << b.ui.messageTexts().join('\n').toStdString();

    expected["2026_12.php"] = expected.value("index.php");
    QByteArray fresh = old.value("~index.php");
    fresh.replace("{blogmonthfull}", "January 2027")
        .replace("{blogmonth}", "2027_01")
        .replace("{currentyear}", "2027")
        .replace("<!--rsstitle-->", "<!--rsstitle-->Field Notes");
    fresh = replacedOnce(fresh, "<!--New blog entry-->",
                         entry("saturday_2nd_january_2027", "Saturday 2<sup>nd</sup> January 2027",
                               "<p>New year.</p>"));
    expected["index.php"] = withStamp(fresh, "Saturday 02 January 2027 10:00:00 AM");
    EXPECT_TRUE(expected["index.php"].indexOf("Last updated") >
                expected["index.php"].indexOf("New year."));
    expected["2027_01.php"] = old.value("2026_12.php"); // the redirect page, to index.php
    expected["blognav.htm"] = "<h4>2027</h4>\r\n<p><a href=\".\">Current Month</a></p>\r\n"
                              "<h4>2026</h4>\r\n<p><a href=\"2026_12.php\">December</a></p>\r\n"
                              "<p><a href=\"2026_11.php\">November</a></p>\r\n"
                              "<p><a href=\"2026_10.php\">October</a></p>\r\n";
    expected["blogpreview.htm"] = "<p>New year.</p>";
    now = b.tree();
    const ParsedFeed afterMonth = parseFeed(now.take("rss.xml"));
    // December's archive joins the sitemap; the older archives keep their day.
    EXPECT_TRUE(now.take("sitemap.xml")
                    .contains("<loc>https://blog.example.org/2026_10.php</loc><lastmod>2026-12-03"
                              "</lastmod></url>\r\n  <url><loc>https://blog.example.org/2026_11.php"
                              "</loc><lastmod>2026-12-03</lastmod></url>\r\n  <url><loc>"
                              "https://blog.example.org/2026_12.php</loc><lastmod>2027-01-02"));
    compared = expected;
    compared.remove("rss.xml");
    EXPECT_EQ(now, compared);
    EXPECT_EQ(b.uploads.lines(),
              (QStringList{"2026_12.php", "index.php", "2027_01.php", "blognav.htm", "header.php",
                           "footer.php", "rss.xml", "blogpreview.htm", "sitemap.xml"}));
    for (const QString& leaf : changed(beforeMonth, b.tree()))
        EXPECT_TRUE(b.uploads.contains(leaf)) << leaf.toStdString();

    ASSERT_TRUE(afterMonth.wellFormed) << afterMonth.error.toStdString();
    EXPECT_EQ(afterMonth.items.value(0).guid, "2027_01#saturday_2nd_january_2027");
    EXPECT_EQ(afterMonth.visibleCount(), 3);
    expectOldItemsKept(afterEntry, afterMonth, QStringLiteral("2026_12"));
    // The bare guids of the old feed are its own and stay, repeats and all.
    EXPECT_EQ(afterMonth.guids().mid(2), oldFeed.guids());
    b.checkFeedAtEnd = false;
}
