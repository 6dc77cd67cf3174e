// SPDX-License-Identifier: GPL-3.0-or-later
// Published entries found again on their pages, corrected and deleted: only the entry's block
// and its feed item change, guids and anchors stay, and the upload list names exactly the
// files that changed.

#include "core/PageText.h"
#include "core/TextFile.h"
#include "publish/EntryShape.h"
#include "publish/PreviewPage.h"
#include "publish/tests/EntryChangeFixture.h"
#include "publish/tests/FeedReader.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

using namespace inkwick;
using namespace inkwick::test;

namespace {

// Lists, corrects, deletes and previews entries in temporary blogs, then checks what each step
// left on disk. The table of cases drives the update, deletion and whole-entry tests, which build
// a fresh blog for every run so that no change carries over. The usual path is to snapshot the
// folder, look the entry up, act on it through EntryChange, and compare with an expectation worked
// out from the snapshot: pages byte by byte, the feed item by item after parsing. The other tests
// use a blog without entry markers, or hand page text straight to EntryShape.
const QString fixture = QStringLiteral(INKWICK_TEST_FIXTURES_DIR "/old-blog");

// One entry of PublishedBlog. The text has to match what that fixture publishes exactly, because
// the tests search the page and the feed for it.
struct Case {
    const char* name;
    const char* page; // with "php" standing for the extension
    const char* anchor;
    // Counts entries with the same anchor on one page, from 0. It is 0 in each row, as the second
    // entry of a day gets an anchor of its own ending in "-2".
    int occurrence;
    const char* text;  // the entry as typed
    bool hiddenInFeed; // its item stands in the comment
};
// The feed shows three items, here those of 17 December, 3 December and 20 November. So the last
// November entry is visible although it stands on an archive page, and everything from 12 November
// back is hidden.
const Case cases[] = {
    {"middle of an archive month", "2026_11.php", "thursday_12th_november_2026", 0,
     "<h4>Fog</h4>\r\n\r\n<p>November morning</p>", true},
    {"second of a same-day pair", "2026_11.php", "thursday_12th_november_2026-2", 0,
     "<p>November evening</p>", true},
    {"among the hidden items", "2026_10.php", "wednesday_14th_october_2026", 0,
     "<p>October middle</p>", true},
    {"visible, on an archive page", "2026_11.php", "friday_20th_november_2026", 0,
     "<p>November last</p>", false},
    {"newest, on the index page", "index.php", "thursday_17th_december_2026", 0,
     "<h4>Snow &amp; ice</h4>\r\n\r\n<p>December caf\u00e9</p>", false},
};

// An entry's text as a feed reader reads it out of the item: XML makes every CR LF one LF.
QString inFeed(const QString& typed) {
    // The feed holds the text in its page form, so "café" has to be compared as "caf&#233;".
    return toPageText(typed).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QString pageOf(const Case& c, const QString& ext) {
    QString page = QString::fromLatin1(c.page);
    // Drops the "php" but keeps the dot: "2026_11.php" with "htm" becomes "2026_11.htm".
    page.chop(3);
    return page + ext;
}

// The feed's items without the one whose description is `gone`.
QList<FeedItem> without(QList<FeedItem> items, const QString& gone) {
    // Would take out every item with that description; the fixture's texts all differ, so one
    // goes. The caller passes the text as inFeed() gives it.
    items.removeIf([&gone](const FeedItem& i) { return i.description == gone; });
    return items;
}

// Compares two item lists in order. Whether an item is hidden is judged by its position against
// `visible`, not by the expected item, so that after a deletion the item moving up is expected in
// view.
void expectSameItems(const QList<FeedItem>& got, const QList<FeedItem>& expected,
                     qsizetype visible) {
    // Ends this helper before the loop could index past the shorter list; the calling test goes
    // on.
    ASSERT_EQ(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].guid, expected[i].guid);
        EXPECT_EQ(got[i].link, expected[i].link);
        EXPECT_EQ(got[i].title, expected[i].title);
        EXPECT_EQ(got[i].pubDate, expected[i].pubDate);
        EXPECT_EQ(got[i].description, expected[i].description);
        EXPECT_EQ(got[i].hidden, i >= visible);
    }
}

} // namespace

TEST(PublishedEntries, EveryEntryIsListedNewestFirstWithItsDateTitleAndMonth) {
    PublishedBlog b;
    const QList<PublishedEntry> all = PublishedEntries(b.ctx).list();
    // Stops here on a wrong count, since the fixed indexes below would otherwise run past the end.
    ASSERT_EQ(all.size(), 9);
    QStringList seen;
    for (const PublishedEntry& e : all) {
        EXPECT_TRUE(e.editable()) << e.notEditable.toStdString();
        EXPECT_TRUE(e.marked);
        // Page and anchor together show the order across pages as well as within one. Of the two
        // entries on 12 November the later, "-2", comes first.
        seen << e.page + QLatin1Char('#') + e.anchor;
    }
    EXPECT_EQ(
        seen,
        QStringList(
            {"index.php#thursday_17th_december_2026", "index.php#thursday_3rd_december_2026",
             "2026_11.php#friday_20th_november_2026", "2026_11.php#thursday_12th_november_2026-2",
             "2026_11.php#thursday_12th_november_2026", "2026_11.php#thursday_5th_november_2026",
             "2026_10.php#tuesday_20th_october_2026", "2026_10.php#wednesday_14th_october_2026",
             "2026_10.php#monday_5th_october_2026"}));
    EXPECT_EQ(all[0].date, QStringLiteral("Thursday 17th December 2026"));
    // The title is the entry's h4 heading as plain text, with "&amp;" read as "&". An entry
    // without a heading, such as all[1], has an empty one.
    EXPECT_EQ(all[0].title, QStringLiteral("Snow & ice"));
    EXPECT_EQ(all[0].month, QStringLiteral("2026_12"));
    EXPECT_EQ(all[4].title, QStringLiteral("Fog"));
    EXPECT_EQ(all[4].month, QStringLiteral("2026_11"));
    EXPECT_TRUE(all[1].title.isEmpty());

    // Filtered as typed: every word, in any case, in the date, title, month or page.
    const auto anchors = [](const QList<PublishedEntry>& list) {
        QStringList out;
        for (const PublishedEntry& e : list)
            out << e.anchor;
        return out;
    };
    EXPECT_EQ(anchors(PublishedEntries::filtered(all, QStringLiteral("fog"))),
              QStringList{"thursday_12th_november_2026"});
    // "nov" matches as a part of "November", and both entries of that day are found.
    EXPECT_EQ(anchors(PublishedEntries::filtered(all, QStringLiteral("12th nov"))),
              QStringList({"thursday_12th_november_2026-2", "thursday_12th_november_2026"}));
    EXPECT_EQ(PublishedEntries::filtered(all, QStringLiteral("2026_10")).size(), 3);
    // Blanks alone hold no word to look for, so nothing is filtered out.
    EXPECT_EQ(PublishedEntries::filtered(all, QStringLiteral("  ")).size(), 9);
    // Both words occur in the list, but not in one entry: Fog belongs to November.
    EXPECT_TRUE(PublishedEntries::filtered(all, QStringLiteral("fog october")).isEmpty());
}

// Five cases in two page extensions, each on a blog of its own. The expectation starts as a copy
// of the old tree in which only the entry's text is swapped.
TEST(EntryChange, AnUpdateChangesOnlyTheEntrysTextAndItsFeedItemInBothForms) {
    for (const QString& ext : {QStringLiteral("php"), QStringLiteral("htm")}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(ext.toStdString() + ": " + c.name);
            PublishedBlog b(ext);
            const QString page = pageOf(c, ext);
            // Taken before anything is opened, so that a write by open() would show up as well.
            const auto before = b.tree();
            const ParsedFeed feedBefore = parseFeed(b.read("rss.xml"));
            const PublishedEntry entry = b.entry(page, QString::fromLatin1(c.anchor), c.occurrence);
            ASSERT_TRUE(entry.editable()) << entry.notEditable.toStdString();

            EntryChange change = b.change();
            const std::optional<QString> opened = change.open(entry);
            ASSERT_TRUE(opened);
            const QString typed = QString::fromUtf8(c.text);
            EXPECT_EQ(*opened, typed); // what was typed, without the template around it
            // The "ü" checks that the new text is turned into character references, and the hyphen
            // that it is escaped in a hidden item.
            const QString fixed = typed + QStringLiteral("\r\n<p>Fixed \u00fcber-typo</p>");
            // The text as opened goes back in with the new one; update() refuses when the page no
            // longer holds it.
            ASSERT_TRUE(change.update(entry, *opened, fixed));
            EXPECT_TRUE(b.ui.messages.isEmpty());

            // The page: the entry's own text replaced, every other byte as it was.
            auto expected = before;
            // The typed text in the form it has on disk, so it can be searched for in the raw
            // page.
            const QByteArray oldText = fileBytesOf(toPageText(typed));
            const QByteArray newText = fileBytesOf(toPageText(fixed));
            // A reference into the copy: the replacement below changes `expected`, while `before`
            // keeps the old bytes.
            QByteArray& pageBytes = expected[page];
            // The replacement hits every match, so a second one would make the expectation itself
            // wrong.
            ASSERT_EQ(pageBytes.count(oldText), 1);
            pageBytes.replace(oldText, newText);
            // The feed: the item's description only.
            const ParsedFeed feedAfter = parseFeed(b.read("rss.xml"));
            QList<FeedItem> items = feedBefore.items;
            for (FeedItem& item : items) {
                if (item.description == inFeed(typed)) {
                    // Checks the table against the real feed: the entry stands on the side of the
                    // comment that the case claims.
                    EXPECT_EQ(item.hidden, c.hiddenInFeed);
                    item.description = inFeed(fixed);
                }
            }
            expectSameItems(feedAfter.items, items, 3);
            // The feed's own result is put in, so the tree comparison covers every other file,
            // including ones that should not have appeared. The feed is judged by its items and
            // its size.
            expected[QStringLiteral("rss.xml")] = b.read("rss.xml");
            EXPECT_EQ(b.tree(), expected);
            // Nothing but the item's text differs in the file, not even the other items' bytes.
            const QByteArray feedBytes = before[QStringLiteral("rss.xml")];
            // In a hidden item each hyphen takes two more bytes than on the page, since XML allows
            // no "--" inside a comment. The added line is 29 bytes with "ü" as "&#252;", so a
            // visible item grows by 29 and a hidden one, with its single new hyphen, by 31.
            EXPECT_EQ(feedBytes.size() - oldText.size() + newText.size() +
                          (c.hiddenInFeed ? 2 * (fixed.count('-') - typed.count('-')) : 0),
                      b.read("rss.xml").size());
            EXPECT_EQ(b.uploads.lines(), QStringList({page, "rss.xml"}));
            // The callback given by the fixture counts the saves: one for the whole update, not
            // one for each file.
            EXPECT_EQ(b.sessionSaves, 1);

            // Found again, with its new text, and nothing else moved.
            const PublishedEntry again = b.entry(page, entry.anchor, entry.occurrence);
            // The same EntryChange opens the corrected entry, looked up anew, and gives back the
            // new text as typed.
            EXPECT_EQ(change.open(again), fixed);
            EXPECT_EQ(PublishedEntries(b.ctx).list().size(), 9);
        }
    }
}

// Each case is refused once and then confirmed on the same blog, so the refusal must leave
// everything ready for the second try.
TEST(EntryChange, ADeletionTakesOutTheBlockAndTheItemAndKeepsTheText) {
    for (const QString& ext : {QStringLiteral("php"), QStringLiteral("htm")}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(ext.toStdString() + ": " + c.name);
            PublishedBlog b(ext);
            const QString page = pageOf(c, ext);
            const auto before = b.tree();
            const ParsedFeed feedBefore = parseFeed(b.read("rss.xml"));
            const PublishedEntry entry = b.entry(page, QString::fromLatin1(c.anchor), c.occurrence);
            const QString typed = QString::fromUtf8(c.text);

            // Asked once, naming the entry; No changes nothing.
            EntryChange change = b.change();
            // The scripted answer has to be queued before the call that asks.
            b.ui.messageAnswers.push_back(MsgResult::No);
            EXPECT_FALSE(change.remove(entry));
            ASSERT_EQ(b.ui.messages.size(), 1);
            EXPECT_TRUE(b.ui.messages[0].text.contains(entry.date))
                << b.ui.messages[0].text.toStdString();
            // After No, neither the blog folder nor the folder for deleted texts has changed.
            EXPECT_EQ(b.tree(), before);
            EXPECT_TRUE(b.deletedFiles().isEmpty());
            b.ui.messages.clear();
            b.ui.messageAnswers.push_back(MsgResult::Yes);
            ASSERT_TRUE(change.remove(entry));
            EXPECT_EQ(b.ui.messages.size(), 1);

            // The page without the block, markers and all.
            auto expected = before;
            QByteArray& pageBytes = expected[page];
            // The marker carries the anchor, so it finds the right block even for the two entries
            // of one day.
            const QByteArray opening = EntryShape::openingMarker(entry.anchor).toLatin1();
            const qsizetype from = pageBytes.indexOf(opening);
            // 23 is the length of what was searched for: 21 characters of closing marker and the
            // CR LF after it. The line end goes with the block, so no empty line is left on the
            // page.
            const qsizetype to = pageBytes.indexOf("<!--/inkwick:entry-->\r\n", from) + 23;
            ASSERT_GE(from, 0);
            // Copied before the removal, because the kept file is compared with it further down.
            const QByteArray block = pageBytes.mid(from, to - from);
            EXPECT_TRUE(block.contains(fileBytesOf(toPageText(typed))));
            pageBytes.remove(from, to - from);
            expected[QStringLiteral("rss.xml")] = b.read("rss.xml");
            EXPECT_EQ(b.tree(), expected);
            // The item gone, the first hidden one now in view, the rest as they were.
            expectSameItems(parseFeed(b.read("rss.xml")).items,
                            without(feedBefore.items, inFeed(typed)), 3);
            EXPECT_EQ(b.uploads.lines(), QStringList({page, "rss.xml"}));

            // The text kept in the deleted folder under its anchor and the time.
            ASSERT_EQ(b.deletedFiles().size(), 1);
            const QString kept = b.deletedFiles().first();
            // The time is the fixture clock's, which still stands where the last published entry
            // put it: 17 December 2026, 21:41:07.
            EXPECT_EQ(kept, entry.anchor + QStringLiteral("-20261217-214107.htm"));
            EXPECT_EQ(change.keptAs(), b.deleted.path() + QLatin1Char('/') + kept);
            QFile f(change.keptAs());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Only the end is compared, so the file may hold something ahead of the block.
            EXPECT_TRUE(f.readAll().endsWith(block));
            EXPECT_EQ(PublishedEntries(b.ctx).list().size(), 8);
        }
    }
}

// Uses the bare BlogFixture with pages copied from disk, because entries published by the current
// code would carry markers.
TEST(EntryChange, EntriesFromBeforeTheMarkersAreFoundByTheirShape) {
    BlogFixture b;
    b.checkFeedAtEnd = false; // the feed of that version had a guid for each month only
    QDirIterator it(fixture, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // fileName() belongs to the file that next() returned last. The iterator does not descend
        // into subfolders, so a flat copy is enough.
        b.write(it.fileName(), f.readAll());
    }
    b.values.rssentries = 3;
    b.settings.SetValue(AddEntry::lastBlogMonthKey(), QStringLiteral("2026_12"));
    // By hand, the closing tag of November's newer entry went missing.
    QByteArray november = b.read("2026_11.php");
    const QByteArray lost = "<p>Cleared by evening - stars.</p>\r\n</article>";
    // Makes sure that exactly one entry gets damaged by the replacement.
    ASSERT_EQ(november.count(lost), 1);
    november.replace(lost, "<p>Cleared by evening - stars.</p>");
    b.write("2026_11.php", november);

    const QList<PublishedEntry> all = PublishedEntries(b.ctx).list();
    // One entry in December, two in November and one in October. The damaged one still counts and
    // is listed with a reason.
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0].anchor, QStringLiteral("thursday_3rd_december_2026"));
    EXPECT_EQ(all[0].date, QStringLiteral("Thursday 3rd December 2026"));
    EXPECT_TRUE(all[0].editable());
    // Found by the template's shape alone, and editable all the same.
    EXPECT_FALSE(all[0].marked);
    EXPECT_EQ(all[1].notEditable,
              QStringLiteral("its end ('</article>') is not found before the next entry"));
    // Both November entries have the same anchor, so only the occurrence tells them apart. The
    // damaged one stands first, which makes the intact one number 1.
    EXPECT_EQ(all[2].anchor, all[1].anchor);
    EXPECT_EQ(all[2].occurrence, 1);
    EXPECT_TRUE(all[2].editable());
    EXPECT_TRUE(all[3].editable());
    EXPECT_EQ(all[3].page, QStringLiteral("2026_10.php"));

    // The mangled one is not opened; the one beside it with the same anchor is, and its own
    // item (the second of the two alike in the feed) gets the new text.
    EntryChange change(b.ctx, QDir::tempPath() + "/never-used", {});
    // An entry that is not editable gives no text, and the message repeats the reason from the
    // list.
    EXPECT_FALSE(change.open(all[1]));
    ASSERT_EQ(b.ui.messages.size(), 1);
    EXPECT_TRUE(b.ui.messages[0].text.contains(all[1].notEditable));
    b.ui.messages.clear();
    const std::optional<QString> opened = change.open(all[2]);
    // Compares the optional itself, so an entry that did not open fails here before it is
    // dereferenced.
    ASSERT_EQ(opened, QStringLiteral("<p>Fog all morning.</p>"));
    const QByteArray pageBefore = b.read("2026_11.php");
    ASSERT_TRUE(change.update(all[2], *opened, QStringLiteral("<p>Fog until noon.</p>")));
    // Built from the page as it was after the damage: the update must neither repair nor disturb
    // the broken neighbour.
    QByteArray expected = pageBefore;
    expected.replace("<p>Fog all morning.</p>", "<p>Fog until noon.</p>");
    EXPECT_EQ(b.read("2026_11.php"), expected);
    const ParsedFeed feed = parseFeed(b.read("rss.xml"));
    ASSERT_EQ(feed.items.size(), 4);
    // The damaged entry's item keeps its text, which shows that the update did not simply take the
    // first item of that month.
    EXPECT_EQ(feed.items[1].description, QStringLiteral("<p>Cleared by evening - stars.</p>"));
    EXPECT_EQ(feed.items[2].description, QStringLiteral("<p>Fog until noon.</p>"));
    EXPECT_EQ(feed.items[2].guid, QStringLiteral("2026_11"));
    EXPECT_EQ(feed.items[3].description,
              QStringLiteral("<p>The first frost on the allotment.</p>"));
    EXPECT_EQ(b.uploads.lines(), QStringList({"2026_11.php", "rss.xml"}));
}

// Works on strings, without a blog folder: each page is broken in one way, and the exact reason
// shown to the user is checked.
TEST(EntryShape, DoubtfulEntriesAreListedWithTheReason) {
    // The shape comes from an entry template. The fixed text around the three placeholders is what
    // an entry is recognised by.
    const EntryShape shape(
        QStringLiteral("<!--New blog entry-->\r\n<article id=\"{bookmark}\">"
                       "<h3>{longdate}</h3>\r\n{blogentrytext}\r\n</article>\r\n"));
    // A sound entry, used inside broken markers below to show that trouble with the markers alone
    // is enough to rule out editing.
    const QString a =
        QStringLiteral("<article id=\"a\"><h3>D1</h3>\r\n<p>one</p>\r\n</article>\r\n");
    const struct {
        const char* name;
        QString page;
        QString reason;
    } pages[] = {
        {"two ends",
         QStringLiteral("<article id=\"a\"><h3>D</h3>\r\n<p>x</p>\r\n</article>\r\n"
                        "<p>y</p>\r\n</article>\r\n"),
         QStringLiteral("its end ('</article>') stands more than once before the next entry, so "
                        "where it ends is in doubt")},
        {"heading changed",
         QStringLiteral("<article id=\"a\"><h2>D</h2>\r\n<p>x</p>\r\n</article>"),
         QStringLiteral("its beginning does not have the shape of the entry template "
                        "'~blogentry.htm'")},
        {"marker without end", EntryShape::openingMarker("a") + "\r\n" + a,
         QStringLiteral("its closing marker '<!--/inkwick:entry-->' is missing")},
        {"marked, shape changed",
         EntryShape::openingMarker("a") + "\r\n<div>" + a + "</div>\r\n<!--/inkwick:entry-->",
         QStringLiteral("it no longer has the shape of the entry template '~blogentry.htm'")},
        {"bytes outside ASCII",
         QStringLiteral("<article id=\"a\"><h3>D</h3>\r\ncaf\u00e9\r\n</article>"),
         QStringLiteral("its text holds bytes that Inkwick does not write (it was changed in "
                        "another editor)")},
        {"a control character",
         QStringLiteral("<article id=\"a\"><h3>D</h3>\r\nnul\x01\r\n</article>"),
         QStringLiteral("its text holds bytes that Inkwick does not write (it was changed in "
                        "another editor)")},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        const QList<PublishedEntry> found = shape.find(p.page, "index.php", "2026_12");
        // Doubt does not hide an entry: it is still found, once, and under its anchor.
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].anchor, QStringLiteral("a"));
        EXPECT_EQ(found[0].notEditable, p.reason);
        // No end can be relied on for such an entry, and -1 says so.
        EXPECT_EQ(found[0].blockTo, -1);
    }
    // References the program made of characters outside ASCII come back as the characters;
    // others stay as typed.
    EXPECT_EQ(EntryShape::typedText(u"caf&#233; &#128512; &#38; &#0233; &#65534;"),
              QStringLiteral("caf\u00e9 \U0001F600 &#38; &#0233; &#65534;"));
    // Going to page form and back gives the typed text again. A reference the user typed for an
    // ASCII character survives as a reference, and empty text stays empty.
    for (const QString& typed : {QStringLiteral("caf\u00e9 \U0001F600 &#38;"), QString()})
        EXPECT_EQ(EntryShape::typedText(toPageText(typed)), typed);
}

// The preview is compared as a whole page, so a change anywhere outside the entry would fail too.
TEST(EntryChange, ThePreviewShowsTheCorrectedEntryInPlaceOnItsPage) {
    PublishedBlog b;
    const PublishedEntry entry = b.entry("2026_11.php", "thursday_12th_november_2026-2");
    // Latin-1 maps each byte to one character, so no byte of the page is lost in the comparison.
    const QString page = QString::fromLatin1(b.read("2026_11.php"));
    const QString shown =
        PreviewPage(b.ctx).text(QStringLiteral("<p>Caf\u00e9 at dusk</p>"), &entry);
    QString expected = page;
    expected.replace(QLatin1String("<p>November evening</p>"),
                     QLatin1String("<p>Caf&#233; at dusk</p>"));
    EXPECT_EQ(shown, expected); // its neighbours around it, the page's own links and style
    // An entry no longer on its page is shown on a page of its own.
    PublishedEntry gone = entry;
    // Only the anchor is changed; the page named in the entry still exists, but nothing on it
    // answers to "-7".
    gone.anchor = QStringLiteral("thursday_12th_november_2026-7");
    const QString alone = PreviewPage(b.ctx).text(QStringLiteral("<p>x</p>"), &gone);
    // The fallback equals the preview of a new entry, for which no published entry is passed.
    EXPECT_EQ(alone, PreviewPage(b.ctx).text(QStringLiteral("<p>x</p>")));
}

// Two situations on one blog: first a page edited behind the program's back, then a blog whose
// feed is gone.
TEST(EntryChange, NothingChangedSinceOpeningIsOverwrittenAndAFeedWithoutTheItemStaysAsItIs) {
    PublishedBlog b;
    const PublishedEntry entry = b.entry("2026_10.php", "wednesday_14th_october_2026");
    EntryChange change = b.change();
    const std::optional<QString> opened = change.open(entry);
    ASSERT_TRUE(opened);

    // Changed by hand in another editor after it was opened: the update is refused.
    QByteArray page = b.read("2026_10.php");
    page.replace("<p>October middle</p>", "<p>October middle, by hand</p>");
    b.write("2026_10.php", page);
    // Taken after the edit by hand, so the comparison shows that the refused update left that edit
    // alone.
    const auto before = b.tree();
    EXPECT_FALSE(change.update(entry, *opened, QStringLiteral("<p>Mine</p>")));
    ASSERT_EQ(b.ui.messages.size(), 1);
    EXPECT_TRUE(b.ui.messages[0].text.contains(QLatin1String("since it was opened")))
        << b.ui.messages[0].text.toStdString();
    EXPECT_TRUE(b.ui.messages[0].text.contains(QLatin1String("The text stays in the editor.")));
    EXPECT_EQ(b.tree(), before);
    // A refused update must not list any file for upload either.
    EXPECT_TRUE(b.uploads.lines().isEmpty());

    // No feed at all (or one the item has left): the page alone changes and is listed.
    QFile::remove(b.path("rss.xml"));
    b.ui.messages.clear();
    // Opened again to pick up the text edited by hand. With the old `opened` the update would be
    // refused once more.
    const std::optional<QString> again = change.open(entry);
    ASSERT_TRUE(again);
    ASSERT_TRUE(change.update(entry, *again, QStringLiteral("<p>Mine</p>")));
    EXPECT_TRUE(b.ui.messages.isEmpty());
    // Correcting an entry does not create a feed. With no file there, the fixture's check at the
    // end has nothing to parse.
    EXPECT_FALSE(b.exists("rss.xml"));
    EXPECT_EQ(b.uploads.lines(), QStringList{"2026_10.php"});
    EXPECT_TRUE(b.read("2026_10.php").contains("<p>Mine</p>"));
}

// A feed whose items carry the whole entry: the corrected item carries the corrected entry,
// a deleted one goes with its whole entry, and every other item keeps what it had.
TEST(EntryChange, AFeedOfWholeEntriesGetsTheCorrectedEntryInTheItem) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Update and deletion each get a blog of their own, as either one changes the item the
        // other would look for.
        for (const bool deleting : {false, true}) {
            SCOPED_TRACE(deleting ? "delete" : "update");
            PublishedBlog b(QStringLiteral("php"), nullptr, true);
            const ParsedFeed before = parseFeed(b.read("rss.xml"));
            ASSERT_TRUE(before.wellFormed);
            const PublishedEntry entry =
                b.entry(QString::fromLatin1(c.page), QString::fromLatin1(c.anchor), c.occurrence);
            ASSERT_TRUE(entry.editable()) << entry.notEditable.toStdString();
            const QString typed = QString::fromUtf8(c.text);
            const QString fixed = typed + QStringLiteral("\r\n<p>Fixed \u00fcber-typo</p>");
            EntryChange change = b.change();
            // Only success matters here. The typed text from the table is passed to update() in
            // place of the opened one, and has to equal it.
            ASSERT_TRUE(change.open(entry));
            b.ui.messageAnswers.push_back(MsgResult::Yes); // asked once before a deletion
            ASSERT_TRUE(deleting ? change.remove(entry) : change.update(entry, typed, fixed));
            // The queued Yes is used by the deletion alone; an update asks nothing and must leave
            // no message.
            EXPECT_EQ(b.ui.messages.size(), deleting ? 1 : 0)
                << b.ui.messages.value(0).text.toStdString();

            const ParsedFeed after = parseFeed(b.read("rss.xml"));
            ASSERT_TRUE(after.wellFormed);
            QList<FeedItem> expected;
            for (const FeedItem& item : before.items) {
                // The item is recognised by its whole entry, the field this test is about, and
                // every other item is expected unchanged.
                if (item.encoded != inFeed(typed)) {
                    expected << item;
                    continue;
                }
                if (deleting)
                    continue;
                // Guid, title and date are carried over from the old item; only the two text
                // fields are expected to differ.
                FeedItem changed = item;
                changed.description = inFeed(fixed);
                changed.encoded = inFeed(fixed);
                expected << changed;
            }
            // Guards the expectation: a deletion must have matched exactly one item, or the list
            // would be short by none or by several.
            ASSERT_EQ(expected.size(), before.items.size() - (deleting ? 1 : 0));
            ASSERT_EQ(after.items.size(), expected.size());
            for (qsizetype i = 0; i < expected.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(after.items[i].guid, expected[i].guid);
                EXPECT_EQ(after.items[i].title, expected[i].title);
                EXPECT_EQ(after.items[i].pubDate, expected[i].pubDate);
                EXPECT_EQ(after.items[i].encoded, expected[i].encoded);
                // Descriptions are compared only after an update; for a deletion the whole entries
                // are compared instead.
                if (!deleting) {
                    EXPECT_EQ(after.items[i].description, expected[i].description);
                }
                // Three items stay in view in both runs, so after deleting a visible one the first
                // hidden item has to move up.
                EXPECT_EQ(after.items[i].hidden, i >= 3);
            }
            // Page first, then feed, each listed once, for a deletion just as for an update.
            EXPECT_EQ(b.uploads.lines(), QStringList({QString::fromLatin1(c.page), "rss.xml"}));
        }
    }
}
