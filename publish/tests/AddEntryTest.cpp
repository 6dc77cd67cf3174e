// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/AddEntry.h"
#include "publish/tests/AddEntryFixture.h"

#include "core/FileError.h"
#include "publish/tests/BlogFixture.h"
#include "publish/tests/FeedReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace inkwick;
using namespace inkwick::test;

namespace {

// Builds the text an entry leaves on a page made with the fixture's entry template. %1 fills both
// the entry marker and the heading's id, so the two must agree. The three-argument arg() replaces
// in one pass, so a percent sign with a digit inside the entry would not be filled in by a later
// value. The result ends in a line break of its own; the one that followed the page's marker comes
// after it, which is why callers append another.
QString merged(const QString& bookmark, const QString& longdate, const QString& entry) {
    // Between the markers that let the entry be found again.
    return QStringLiteral("<!--New blog entry-->\r\n<!--inkwick:entry %1-->\r\n"
                          "<h3 id=\"%1\">%2</h3>\r\n%3\r\n<!--/inkwick:entry-->\r\n")
        .arg(bookmark, longdate, entry);
}

// Reads the feed the last run left in the folder. The checks are EXPECT because a function that
// returns a value cannot use ASSERT, so a broken feed is reported and still returned; callers
// therefore assert the number of items before indexing into them.
ParsedFeed feedOf(const Blog& b) {
    ParsedFeed feed = parseFeed(b.read(QStringLiteral("rss.xml")));
    EXPECT_TRUE(feed.wellFormed) << feed.error.toStdString();
    EXPECT_TRUE(feed.guidsUnique());
    return feed;
}

} // namespace

// Starts with an empty blog folder and no stored month, so the run has to bring in the templates,
// the picture and the style sheet from the master folder besides making the pages. The expected
// texts show the moment the fixture starts at: 17 December 2026, 21:41:07.
TEST(AddEntry, TheFirstEntryEverMakesTheWholeBlog) {
    Blog b;
    const AddEntryResult r = b.add(QStringLiteral("<p>First</p>"));

    ASSERT_TRUE(r.published);
    EXPECT_EQ(r.closingText,
              QLatin1String("Thank you for writing the blog entry for Thursday 17th December 2026."
                            "  Please upload the files listed above and then exit the program."));
    EXPECT_TRUE(b.ui.messages.isEmpty()) << b.ui.messageTexts().join('\n').toStdString();
    // The order counts, since the lists are compared element by element. rss.png and blog.css
    // appear because this run puts them in the folder; the next test's second run no longer lists
    // them.
    EXPECT_EQ(b.uploads.lines(), (QStringList{"rss.png", "blog.css", "index.php", "2026_12.php",
                                              "blognav.htm", "header.php", "footer.php", "rss.xml",
                                              "blogpreview.htm", "sitemap.xml"}));
    // Traces the index template: {blogmonthfull} gives "December 2026", {blogmonth} gives
    // "2026_12", and the stamp goes between its two markers, which stay so that a later run can
    // find them again. The same holds for the feed title marker, which gains the title behind it.
    EXPECT_EQ(b.text("index.php"),
              QStringLiteral("<h2>December 2026 2026_12</h2>\r\n"
                             "<p>Updated <!--lastupdated-->Thursday 17 December 2026 09:41:07 "
                             "PM<!--/lastupdated--></p>\r\n") +
                  merged("thursday_17th_december_2026", "Thursday 17<sup>th</sup> December 2026",
                         "<p>First</p>") +
                  QStringLiteral("\r\n<p>2026 <!--rsstitle-->Field Notes</p>\r\n"));
    // The month already has its own address while its entries still stand on the index page, so
    // that address redirects there until the month is archived.
    EXPECT_EQ(b.text("2026_12.php"), QLatin1String("<?php header('Location: index.php'); ?>\r\n"));
    for (const char* leaf :
         {"~blogentry.htm", "~index.php", "~redirect.php", "~header.php", "~footer.php", "rss.png",
          "blog.css", "header.php", "footer.php", "blognav.htm"})
        EXPECT_TRUE(b.exists(QLatin1String(leaf))) << leaf;
    EXPECT_EQ(b.text("blogpreview.htm"), QLatin1String("<p>First</p>"));

    const ParsedFeed feed = feedOf(b);
    // ASSERT rather than EXPECT: with no item, the indexing below would run past the end of the
    // list.
    ASSERT_EQ(feed.items.size(), 1);
    EXPECT_EQ(feed.items[0].title, QLatin1String("Thursday 17th December 2026"));
    EXPECT_EQ(feed.items[0].description, QLatin1String("<p>First</p>"));

    // The session is saved once, after the entry is published and its month stored.
    EXPECT_EQ(b.settings.GetValue(lastBlogMonth), QLatin1String("2026_12"));
    EXPECT_EQ(b.sessionSaves, 1);
    // The fixture's save callback copies published() and the stored month at the moment it is
    // called. Checking the copies, not the final state, is what proves the order: a save that came
    // too early would have caught false or an empty month.
    EXPECT_TRUE(b.savedPublished);
    EXPECT_EQ(b.savedMonth, QLatin1String("2026_12"));
}

// The new entry takes the place of the old marker and brings a marker of its own. In the expected
// page the first entry therefore loses its leading marker through mid(), and one marker remains,
// above the newest entry.
TEST(AddEntry, ASecondEntryInTheSameMonthGoesOnTopOfTheIndexPage) {
    Blog b;
    ASSERT_TRUE(b.add(QStringLiteral("<p>First</p>")).published);
    const QByteArray redirect = b.read(QStringLiteral("2026_12.php"));
    // Empties the list so that the comparison below sees the second run's uploads alone.
    b.uploads.clear();
    b.beginEntry(2026, 12, 18, 8, 0, 0);
    ASSERT_TRUE(b.add(QStringLiteral("<p>Second</p>")).published);

    EXPECT_TRUE(b.ui.messages.isEmpty()) << b.ui.messageTexts().join('\n').toStdString();
    // Neither 2026_12.php nor blognav.htm is listed: within a month the redirect page and the
    // navigation stay valid, so there is nothing new to upload for them.
    EXPECT_EQ(b.uploads.lines(), (QStringList{"index.php", "header.php", "footer.php", "rss.xml",
                                              "blogpreview.htm", "sitemap.xml"}));
    // Newest first, one stamp, the old one gone.
    EXPECT_EQ(b.text("index.php"),
              QStringLiteral("<h2>December 2026 2026_12</h2>\r\n"
                             "<p>Updated <!--lastupdated-->Friday 18 December 2026 08:00:00 "
                             "AM<!--/lastupdated--></p>\r\n") +
                  merged("friday_18th_december_2026", "Friday 18<sup>th</sup> December 2026",
                         "<p>Second</p>")
                      .chopped(2) +
                  QStringLiteral("\r\n") +
                  merged("thursday_17th_december_2026", "Thursday 17<sup>th</sup> December 2026",
                         "<p>First</p>")
                      .mid(QStringLiteral("<!--New blog entry-->").size()) +
                  QStringLiteral("\r\n<p>2026 <!--rsstitle-->Field Notes</p>\r\n"));
    EXPECT_EQ(b.read(QStringLiteral("2026_12.php")), redirect);
    EXPECT_EQ(b.settings.GetValue(lastBlogMonth), QLatin1String("2026_12"));
    EXPECT_EQ(feedOf(b).titles(),
              (QStringList{"Friday 18th December 2026", "Thursday 17th December 2026"}));
}

// The stored month is 2026_12 and the entry's is 2027_01. That difference makes the run move the
// index page to 2026_12.php, start a fresh one from the template and write a redirect page for
// January.
TEST(AddEntry, TheFirstEntryOfANewMonthArchivesTheIndexPage) {
    Blog b;
    ASSERT_TRUE(b.add(QStringLiteral("<p>December</p>")).published);
    const QByteArray december = b.read(QStringLiteral("index.php"));
    // A page the program did not write itself. It turns up in the navigation below, which shows
    // that the list is drawn from the files in the folder, but it adds nothing to the feed, which
    // ends with two items.
    b.write(QStringLiteral("2026_10.php"), "<p>October</p>");
    b.uploads.clear();
    b.beginEntry(2027, 1, 2, 10, 0, 0);
    ASSERT_TRUE(b.add(QStringLiteral("<p>January</p>")).published);

    EXPECT_TRUE(b.ui.messages.isEmpty()) << b.ui.messageTexts().join('\n').toStdString();
    EXPECT_EQ(b.uploads.lines(),
              (QStringList{"2026_12.php", "index.php", "2027_01.php", "blognav.htm", "header.php",
                           "footer.php", "rss.xml", "blogpreview.htm", "sitemap.xml"}));
    // The old index page replaced the redirect page under its month's name, byte for byte.
    EXPECT_EQ(b.read(QStringLiteral("2026_12.php")), december);
    EXPECT_TRUE(b.text("index.php").startsWith(QLatin1String("<h2>January 2027 2027_01</h2>")));
    EXPECT_FALSE(b.text("index.php").contains(QLatin1String("December")));
    EXPECT_EQ(b.text("2027_01.php"), QLatin1String("<?php header('Location: index.php'); ?>\r\n"));
    // The folder's pages and the two this entry writes, each once: the new month is current.
    EXPECT_EQ(b.text("blognav.htm"),
              QLatin1String("<h4>2027</h4>\r\n<p><a href=\".\">Current Month</a></p>\r\n"
                            "<h4>2026</h4>\r\n<p><a href=\"2026_12.php\">December</a></p>\r\n"
                            "<p><a href=\"2026_10.php\">October</a></p>\r\n"));
    EXPECT_EQ(b.settings.GetValue(lastBlogMonth), QLatin1String("2027_01"));
    EXPECT_EQ(b.savedMonth, QLatin1String("2027_01"));

    const ParsedFeed feed = feedOf(b);
    ASSERT_EQ(feed.items.size(), 2);
    EXPECT_EQ(feed.items[0].link,
              QLatin1String("https://blog.example.org/index.php#saturday_2nd_january_2027"));
    // The December entry was on index.php when it was published. Its link has to follow the page
    // to 2026_12.php, or it would lead to the January page, where the anchor does not exist.
    EXPECT_EQ(feed.items[1].link,
              QLatin1String("https://blog.example.org/2026_12.php#thursday_17th_december_2026"));
}

TEST(AddEntry, AnEntryKeepsTheDayItWasBegunOnWhenAddedInTheNextMonth) {
    Blog b;
    b.beginEntry(2026, 11, 30, 23, 0, 0);
    // Must come after beginEntry(), which also decides the time of the stamp, as the second
    // entry's 08:00:00 above shows. Set in this order, the entry belongs to 30 November while the
    // program's clock reads half past midnight on 1 December.
    b.clock.set(QDateTime(QDate(2026, 12, 1), QTime(0, 30, 0)));
    ASSERT_TRUE(b.add(QStringLiteral("<p>Late</p>")).published);

    // Month, heading and bookmark are the entry's; only the stamp is the moment of adding.
    EXPECT_EQ(b.settings.GetValue(lastBlogMonth), QLatin1String("2026_11"));
    EXPECT_EQ(b.uploads.lines(), (QStringList{"rss.png", "blog.css", "index.php", "2026_11.php",
                                              "blognav.htm", "header.php", "footer.php", "rss.xml",
                                              "blogpreview.htm", "sitemap.xml"}));
    // The two dates differ in form as well as in value. The stamp pads the day and uses a
    // twelve-hour clock, so 00:30 on the first becomes "01 December 2026 12:30:00 AM", while the
    // heading has an ordinal and no padding.
    EXPECT_EQ(b.text("index.php"),
              QStringLiteral("<h2>November 2026 2026_11</h2>\r\n"
                             "<p>Updated <!--lastupdated-->Tuesday 01 December 2026 12:30:00 "
                             "AM<!--/lastupdated--></p>\r\n") +
                  merged("monday_30th_november_2026", "Monday 30<sup>th</sup> November 2026",
                         "<p>Late</p>") +
                  QStringLiteral("\r\n<p>2026 <!--rsstitle-->Field Notes</p>\r\n"));
    const ParsedFeed feed = feedOf(b);
    ASSERT_EQ(feed.items.size(), 1);
    EXPECT_EQ(feed.items[0].title, QLatin1String("Monday 30th November 2026"));
    // The guid is built from the entry's month and bookmark, whereas the link names the page the
    // entry is on now. Archiving changes the link; a guid made this way does not depend on the
    // page's name.
    EXPECT_EQ(feed.items[0].guid, QLatin1String("2026_11#monday_30th_november_2026"));
    EXPECT_EQ(feed.items[0].link,
              QLatin1String("https://blog.example.org/index.php#monday_30th_november_2026"));
}

TEST(AddEntry, AnIndexPageDeletedWithinTheStoredMonthIsMadeAfresh) {
    Blog b;
    ASSERT_TRUE(b.add(QStringLiteral("<p>First</p>")).published);
    // Asserted, because with the page still there the run would merge into it and the test would
    // check the wrong path.
    ASSERT_TRUE(QFile::remove(b.path(QStringLiteral("index.php"))));
    b.uploads.clear();
    b.beginEntry(2026, 12, 18);
    ASSERT_TRUE(b.add(QStringLiteral("<p>Second</p>")).published);

    // Nothing archived: the month's page is still the redirect page.
    EXPECT_EQ(b.text("2026_12.php"), QLatin1String("<?php header('Location: index.php'); ?>\r\n"));
    // The stored month equals the entry's, yet the redirect page and the navigation are written
    // again as for a new month, because the index page is made anew. The picture and the style
    // sheet are already in the folder and stay off the list.
    EXPECT_EQ(b.uploads.lines(),
              (QStringList{"index.php", "2026_12.php", "blognav.htm", "header.php", "footer.php",
                           "rss.xml", "blogpreview.htm", "sitemap.xml"}));
    EXPECT_TRUE(b.text("index.php").contains(QLatin1String("<p>Second</p>")));
    EXPECT_FALSE(b.text("index.php").contains(QLatin1String("<p>First</p>")));
}

// With no stored month, the page's modification time decides. The entry is of December 2026: a
// page last changed on 20 November is archived as 2026_11.php, one changed on 2 December takes the
// entry itself.
TEST(AddEntry, AnIndexPageNoMonthWasStoredForBelongsToTheMonthItWasWrittenIn) {
    struct Case {
        QDate modified;
        const char* archive; // empty: the entry is merged into the page
    };
    const Case cases[] = {{QDate(2026, 11, 20), "2026_11.php"}, {QDate(2026, 12, 2), ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        Blog b;
        const QByteArray old = "<p><!--lastupdated-->then<!--/lastupdated--></p>"
                               "<!--New blog entry--><p>Older</p>";
        b.write(QStringLiteral("index.php"), old);
        // setFileTime() needs an open file. ReadWrite keeps the content, where WriteOnly alone
        // would empty the page; closing it before the run leaves no handle on a file that is about
        // to be replaced.
        QFile page(b.path(QStringLiteral("index.php")));
        ASSERT_TRUE(page.open(QIODevice::ReadWrite));
        ASSERT_TRUE(page.setFileTime(QDateTime(c.modified, QTime(9, 0)),
                                     QFileDevice::FileModificationTime));
        page.close();

        ASSERT_TRUE(b.add(QStringLiteral("<p>New</p>")).published);
        // An archive name formed from the empty stored month would be just the extension, so this
        // file must not appear in either case.
        EXPECT_FALSE(b.exists(QStringLiteral(".php")));
        const QString index = b.text("index.php");
        if (*c.archive) {
            EXPECT_EQ(b.read(QLatin1String(c.archive)), old);
            EXPECT_FALSE(index.contains(QLatin1String("Older")));
            EXPECT_EQ(b.settings.GetValue(lastBlogMonth), QLatin1String("2026_12"));
        } else {
            // The old page has no line break behind its marker, so the one before "Older" is the
            // entry template's own. Finding the three parts together shows that the entry went in
            // at the marker and the rest of the page follows directly.
            EXPECT_TRUE(index.contains(
                QLatin1String("<p>New</p>\r\n<!--/inkwick:entry-->\r\n<p>Older</p>")))
                << index.toStdString();
            EXPECT_EQ(b.settings.GetValue(lastBlogMonth), QLatin1String("2026_12"));
            EXPECT_EQ(b.sessionSaves, 1);
        }
    }
}

TEST(AddEntry, TheLastUpdatedStamp) {
    struct Case {
        const char* page;
        const char* after; // the page once the entry "E" is in and the stamp renewed
        bool message;
    };
    const char* stamp = "Thursday 17 December 2026 09:41:07 PM";
    // In the expected pages '@' stands for the new stamp and '#' for the whole merged entry; both
    // are filled in below. The '|' is ordinary page text that has to survive.
    const Case cases[] = {
        {"<!--lastupdated-->old<!--/lastupdated-->|<!--New blog entry-->",
         "<!--lastupdated-->@<!--/lastupdated-->|#", false},
        // Every marker gets the entry, the page between and after them kept as it was.
        {"a<!--lastupdated--><!--/lastupdated-->b<!--New blog entry-->c<!--New blog entry-->d",
         "a<!--lastupdated-->@<!--/lastupdated-->b#c#d", false},
        // No end marker: the message, and the page keeps its old stamp.
        {"<!--lastupdated-->old|<!--New blog entry-->", "<!--lastupdated-->old|#", true},
        // No stamp at all: nothing to renew, nothing to say.
        {"no stamp|<!--New blog entry-->", "no stamp|#", false},
        // An end marker only before the opening one does not count: nothing is repeated.
        {"<!--/lastupdated-->x<!--lastupdated-->old|<!--New blog entry-->",
         "<!--/lastupdated-->x<!--lastupdated-->old|#", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Blog b;
        // Stores the entry's own month, so that the page is updated in place; an earlier month
        // would archive it and test the template instead.
        b.settings.SetValue(lastBlogMonth, "2026_12");
        b.write(QStringLiteral("index.php"), c.page);
        ASSERT_TRUE(b.add(QStringLiteral("E")).published);

        QString expected = QLatin1String(c.after);
        expected.replace(QLatin1Char('@'), QLatin1String(stamp));
        // Filled in after the stamp, so the merged text is not itself searched for '@'.
        expected.replace(QLatin1Char('#'), merged("thursday_17th_december_2026",
                                                  "Thursday 17<sup>th</sup> December 2026", "E"));
        EXPECT_EQ(b.text("index.php"), expected);
        // The stamp's failure is a warning and no more: the run was already asserted as published,
        // and the preview in the upload list shows that it carried on to the later files.
        if (c.message) {
            ASSERT_EQ(b.ui.messages.size(), 1);
            EXPECT_EQ(b.ui.messages[0].icon, MsgIcon::Exclamation);
            EXPECT_EQ(b.ui.messages[0].title, QLatin1String("Last Updated Error"));
            EXPECT_EQ(b.ui.messages[0].text,
                      QLatin1String("Unable to set new updated date.  Please check the presence "
                                    "of '<!--lastupdated-->' followed by '<!--/lastupdated-->' in "
                                    "your index file."));
            EXPECT_TRUE(b.uploads.contains(QStringLiteral("blogpreview.htm")));
        } else {
            EXPECT_TRUE(b.ui.messages.isEmpty());
        }
    }
}

TEST(AddEntry, AnEmptyEntryIsPublishedLikeAnyOther) {
    Blog b;
    ASSERT_TRUE(b.add(QString()).published);
    // With an empty text the block still has its heading and both entry markers, with an empty
    // line where the content would be.
    EXPECT_TRUE(b.text("index.php")
                    .contains(merged("thursday_17th_december_2026",
                                     "Thursday 17<sup>th</sup> December 2026", "")));
    EXPECT_EQ(b.read(QStringLiteral("blogpreview.htm")), QByteArray());
    EXPECT_TRUE(b.uploads.contains(QStringLiteral("blogpreview.htm")));
    // Without content the feed gains no item, but it is written.
    EXPECT_TRUE(feedOf(b).items.isEmpty());
    EXPECT_TRUE(b.uploads.contains(QStringLiteral("rss.xml")));
}

TEST(AddEntry, PlaceholdersTypedInTheEntryStayAsTyped) {
    Blog b;
    // Holds placeholders of the entry template, placeholders of the index template and two page
    // markers. Replacing them after the entry is merged would alter what the person wrote, so this
    // text shows up a wrong order of steps.
    const QString typed = QStringLiteral("{longdate} {bookmark} {blogentrytext} {blogmonth} "
                                         "{currentyear} <!--lastupdated--> <!--rsstitle-->");
    ASSERT_TRUE(b.add(typed).published);
    const QString index = b.text("index.php");
    // Only the feed title marker, replaced last on a fresh page, gains the title.
    EXPECT_TRUE(index.contains(QStringLiteral("{longdate} {bookmark} {blogentrytext} {blogmonth} "
                                              "{currentyear} <!--lastupdated--> "
                                              "<!--rsstitle-->Field Notes\r\n")))
        << index.toStdString();

    // On a same-month update the entry is merged last, so nothing in it changes.
    b.beginEntry(2026, 12, 18);
    ASSERT_TRUE(b.add(typed).published);
    // The line break makes this find the second entry. In the first one "Field Notes" now stands
    // between the typed text and the end of the line, so that copy cannot satisfy the check.
    EXPECT_TRUE(b.text("index.php").contains(typed + QStringLiteral("\r\n")));
}

TEST(AddEntry, TextBeyondAsciiBecomesReferencesAndTemplateBytesStay) {
    Blog b;
    // The person's own template holds UTF-8 bytes; they stay as they are.
    b.write(QStringLiteral("~blogentry.htm"),
            "<!--New blog entry--><div title=\"Caf\xc3\xa9\">{blogentrytext}</div>");
    const QString entry = QStringLiteral("<p>\u00e9 \u201ccurly\u201d \u2013 \U0001F600</p>");
    // The numbers are decimal code points: U+00E9 is 233 and U+201C is 8220. The last character
    // takes two UTF-16 units in a QString but has to become one reference, 128512, not one for
    // each half.
    const QString asRefs = QStringLiteral("<p>&#233; &#8220;curly&#8221; &#8211; &#128512;</p>");
    ASSERT_TRUE(b.add(entry).published);

    const QByteArray index = b.read(QStringLiteral("index.php"));
    // Compares raw bytes, because the page now holds both kinds: the UTF-8 pair from the template
    // as it was and the entry as plain ASCII. It also shows that a template already in the blog
    // folder is used in place of the master.
    EXPECT_TRUE(index.contains("<div title=\"Caf\xc3\xa9\">" + asRefs.toLatin1() + "</div>"));
    EXPECT_EQ(b.text("blogpreview.htm"), asRefs);
    EXPECT_TRUE(isAscii(b.read(QStringLiteral("blogpreview.htm"))));
    EXPECT_TRUE(isAscii(b.read(QStringLiteral("rss.xml"))));
    // value(0) gives an empty item when the feed has none, so a missing item fails the comparison
    // instead of crashing the test.
    EXPECT_EQ(feedOf(b).items.value(0).description, asRefs);
}

TEST(AddEntry, AMissingBlogFolderOpensTheOptionsAndWritesNothing) {
    Blog b;
    b.values.blog = b.path(QStringLiteral("gone"));
    const AddEntryResult r = b.add(QStringLiteral("<p>x</p>"));
    EXPECT_FALSE(r.published);
    ASSERT_EQ(b.ui.messages.size(), 1);
    EXPECT_EQ(b.ui.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(b.ui.messages[0].title, QLatin1String("Add Entry to Blog"));
    EXPECT_EQ(b.ui.messages[0].text,
              QLatin1String("Unable to locate blog folder.  Please check the location and try "
                            "again."));
    EXPECT_EQ(b.optionsOpened, 1);
    EXPECT_EQ(b.sessionSaves, 0);
    EXPECT_TRUE(b.uploads.lines().isEmpty());
    // Looks at the parent folder, so it also catches a run that creates the missing blog folder.
    EXPECT_TRUE(QDir(b.dir.path()).isEmpty());
}

TEST(AddEntry, AFileThatCannotBeWrittenStopsTheCommandAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(Blog&)> setUp;
        QString failingFile; // named in the message
    };
    // Puts a non-empty folder where a file should go, an obstacle that neither writing nor
    // renaming a file can replace. The returned lambda copies the pointer, since it runs after
    // this call has ended; the pointer stays good because the names are string literals.
    auto blockWith = [](const char* leaf) {
        return [leaf](Blog& b) {
            ASSERT_TRUE(QDir(b.values.blog).mkpath(QLatin1String(leaf) + "/x"));
        };
    };
    const Case cases[] = {
        {"a master template is missing",
         [](Blog& b) { QFile::remove(b.values.ap + QStringLiteral("/~footer.php")); },
         "/~footer.php"},
        {"the index page cannot be written", blockWith("index.php"), "index.php"},
        {"the old index page cannot be renamed to its month's name",
         [](Blog& b) {
             // November stored and a December entry make the run archive the index page, so its
             // new name, 2026_11.php, is the one that is blocked.
             b.settings.SetValue(lastBlogMonth, "2026_11");
             b.write(QStringLiteral("index.php"), "<!--New blog entry-->");
             ASSERT_TRUE(QDir(b.values.blog).mkpath(QStringLiteral("2026_11.php/x")));
         },
         "2026_11.php"},
        {"the header cannot be written", blockWith("header.php"), "header.php"},
        {"the preview copy cannot be written", blockWith("blogpreview.htm"), "blogpreview.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Blog b;
        c.setUp(b);
        // Taken after setUp, so the obstacle itself belongs to the state the folder has to return
        // to.
        const auto before = b.tree();
        const AddEntryResult r = b.add(QStringLiteral("<p>x</p>"));
        EXPECT_FALSE(r.published);
        EXPECT_TRUE(r.closingText.isEmpty());
        ASSERT_EQ(b.ui.messages.size(), 1);
        EXPECT_EQ(b.ui.messages[0].icon, MsgIcon::Critical);
        EXPECT_EQ(b.ui.messages[0].title, QLatin1String("Add Entry to Blog"));
        // The folder part of the path differs from run to run, so only the end of the path is
        // matched, with the closing quote and the colon that lead into the reason.
        EXPECT_TRUE(b.ui.messages[0].text.contains(c.failingFile + QLatin1String("': ")))
            << b.ui.messages[0].text.toStdString();
        EXPECT_TRUE(b.ui.messages[0].text.contains(
            QLatin1String("Nothing in the blog folder was changed.")));
        // The failing files come at different points of the work, up to the preview near the end
        // of the upload order. An equal tree in each case means that neither finished nor
        // temporary files of the earlier steps remain.
        EXPECT_EQ(b.tree(), before);
        EXPECT_TRUE(b.uploads.lines().isEmpty());
        EXPECT_EQ(b.sessionSaves, 0);
    }
}

TEST(AddEntry, APageOrTemplateWithNoPlaceForTheEntryStopsBeforeTheIndexPageChanges) {
    // Published anyway, the entry would be missing from the page while the editor is
    // emptied and locked.
    struct Case {
        const char* file;   // the file without the place
        const char* what;   // the marker or placeholder it lacks
        const char* stored; // the stored month: an earlier one makes a fresh index page
        const char* master; // "" or the master index template
    };
    const Case cases[] = {
        {"index.php", "<!--New blog entry-->", "2026_12", ""},
        {"~index.php", "<!--New blog entry-->", "2026_11", "<p>no place</p>"},
        {"~blogentry.htm", "{blogentrytext}", "2026_12", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Blog b;
        // An empty string leaves the fixture's own index template in place.
        if (*c.master)
            b.putMaster("~index.php", c.master);
        if (QLatin1String(c.file) == QLatin1String("~blogentry.htm"))
            b.putMaster("~blogentry.htm", "<!--New blog entry--><h3>{longdate}</h3>");
        b.settings.SetValue(lastBlogMonth, QLatin1String(c.stored));
        // Just one file lacks its place in each case. When a template is at fault the page keeps
        // its marker, so the message cannot have come from the page.
        const QByteArray old = QLatin1String(c.file) == QLatin1String("index.php")
                                   ? QByteArray("<p>Older entries, marker deleted</p>")
                                   : QByteArray("<!--New blog entry--><p>Older</p>");
        b.write(QStringLiteral("index.php"), old);

        const AddEntryResult r = b.add(QStringLiteral("<p>Keep me</p>"));
        EXPECT_FALSE(r.published);
        ASSERT_EQ(b.ui.messages.size(), 1);
        EXPECT_EQ(b.ui.messages[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(b.ui.messages[0].title, QLatin1String("Add Entry to Blog"));
        // The path is the one in the blog folder, even for the templates that this test changed
        // among the masters: that copy is the one a person would edit.
        EXPECT_EQ(b.ui.messages[0].text,
                  QStringLiteral("The entry was not added: '%1' has no '%2' where the entry goes."
                                 "  Please put it back and add the entry again.")
                      .arg(b.path(QLatin1String(c.file)), QLatin1String(c.what)));
        EXPECT_EQ(b.read(QStringLiteral("index.php")), old);
        EXPECT_FALSE(b.exists(QStringLiteral("2026_11.php")));
        EXPECT_TRUE(b.uploads.lines().isEmpty());
        EXPECT_FALSE(b.exists(QStringLiteral("blog.css")));
        // The stored month must stay as it was. Had it moved on to 2026_12, the next try would
        // take the old page for the current month's and not archive it.
        EXPECT_EQ(b.settings.GetValue(lastBlogMonth), QLatin1String(c.stored));
        EXPECT_FALSE(b.exists(QStringLiteral("rss.xml")));
    }
}

TEST(AddEntry, ASessionThatCannotBeSavedIsReportedAfterPublishing) {
    Blog b;
    // Built by hand rather than through add(), because the save callback has to throw and the same
    // command object has to run twice.
    AddEntry command(
        b.ctx, [] {},
        [&] { throw FileError(QStringLiteral("/cfg/Inkwick.dat"), "No space left"); });
    const AddEntryResult r = command.run(QStringLiteral("<p>x</p>"));
    // Still published: the files are in place by the time the session is saved, so the failed save
    // is reported and the entry stands.
    EXPECT_TRUE(r.published);
    ASSERT_EQ(b.ui.messages.size(), 1);
    EXPECT_TRUE(b.ui.messages[0].text.contains(QLatin1String("'/cfg/Inkwick.dat': No space left")));
    // One run publishes one entry.
    EXPECT_FALSE(command.run(QStringLiteral("<p>again</p>")).published);
}

TEST(AddEntry, TheShippedTemplatesTakeEntriesNewestFirstAcrossMonths) {
    Blog b;
    // Replaces the fixture's small masters with the templates folder named by the build, so the
    // checks below look for order and counts and not for exact pages.
    b.values.ap = QStringLiteral(INKWICK_TEST_TEMPLATES_DIR);
    ASSERT_TRUE(b.add(QStringLiteral("<p>One</p>")).published);
    b.beginEntry(2026, 12, 18);
    ASSERT_TRUE(b.add(QStringLiteral("<p>Two</p>")).published);
    b.beginEntry(2027, 1, 2);
    ASSERT_TRUE(b.add(QStringLiteral("<p>Three \u00e9</p>")).published);
    EXPECT_TRUE(b.ui.messages.isEmpty()) << b.ui.messageTexts().join('\n').toStdString();

    const QString december = b.text("2026_12.php");
    const QString january = b.text("index.php");
    EXPECT_LT(december.indexOf(QLatin1String("<p>Two</p>")),
              december.indexOf(QLatin1String("<p>One</p>")));
    // Needed beside the comparison above: indexOf() gives -1 for a missing text, which would also
    // count as less than the position of the first entry.
    EXPECT_GE(december.indexOf(QLatin1String("<p>Two</p>")), 0);
    EXPECT_TRUE(january.contains(QLatin1String("<p>Three &#233;</p>")));
    EXPECT_FALSE(january.contains(QLatin1String("<p>Two</p>")));
    // Each page keeps exactly one place for the next entry.
    EXPECT_EQ(december.count(QLatin1String("<!--New blog entry-->")), 1);
    EXPECT_EQ(january.count(QLatin1String("<!--New blog entry-->")), 1);
    // A brace left on the page would mean a placeholder that was not filled in.
    EXPECT_FALSE(january.contains(QLatin1Char('{'))) << january.toStdString();
    for (const char* leaf : {"index.php", "2026_12.php", "2027_01.php", "header.php", "footer.php",
                             "blognav.htm", "rss.xml", "blogpreview.htm"})
        EXPECT_TRUE(isAscii(b.read(QLatin1String(leaf)))) << leaf;
    EXPECT_EQ(feedOf(b).items.size(), 3);
}

TEST(AddEntry, EntriesOfOneDayGetAnchorsOfTheirOwnOnThePageAndInTheFeed) {
    Blog b;
    for (const char* text : {"<p>Morning</p>", "<p>Noon</p>", "<p>Night</p>"})
        ASSERT_TRUE(b.add(QLatin1String(text)).published);
    // The next day on the same page starts again from the plain bookmark.
    b.beginEntry(2026, 12, 18);
    ASSERT_TRUE(b.add(QStringLiteral("<p>Friday</p>")).published);

    const QString page = b.text("index.php");
    const QString day = QStringLiteral("thursday_17th_december_2026");
    // The quotes belong to the search text; without them the plain bookmark would also be counted
    // inside its -2 and -3 forms.
    for (const QString& id :
         {day, day + "-2", day + "-3", QStringLiteral("friday_18th_december_2026")})
        EXPECT_EQ(page.count(QStringLiteral("id=\"%1\"").arg(id)), 1) << id.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("friday_18th_december_2026-2")));
    // The first of the day keeps today's form, so links already published still land.
    EXPECT_LT(page.indexOf(QStringLiteral("id=\"%1-3\"").arg(day)),
              page.indexOf(QStringLiteral("id=\"%1\"").arg(day)));

    const ParsedFeed feed = feedOf(b);
    ASSERT_EQ(feed.items.size(), 4);
    // Newest first: item 0 is Friday's, then come Night with -3, Noon with -2 and Morning with no
    // suffix. Feed and page have to agree on these, or a link would land on another entry of the
    // day.
    EXPECT_TRUE(feed.items[1].link.endsWith(QStringLiteral("index.php#") + day + "-3"));
    EXPECT_TRUE(feed.items[2].link.endsWith(QStringLiteral("index.php#") + day + "-2"));
    EXPECT_TRUE(feed.items[3].link.endsWith(QStringLiteral("index.php#") + day));
    EXPECT_EQ(feed.items[2].guid, QStringLiteral("2026_12#") + day + "-2");
}

TEST(AddEntry, APageTitleCarriesTheBlogTitleOrBlogWithoutOne) {
    // The title is already HTML, so "&amp;" has to arrive unchanged; escaping it again would give
    // "&amp;amp;". An empty title falls back to the word "Blog".
    for (const auto& [rsstitle, shown] :
         {std::pair{"Field &amp; Notes", "Field &amp; Notes"}, std::pair{"", "Blog"}}) {
        Blog b;
        b.values.rsstitle = QLatin1String(rsstitle);
        b.putMaster("~index.php", "<title>{blogtitle} - {blogmonthfull}</title>\r\n"
                                  "<!--New blog entry-->\r\n");
        ASSERT_TRUE(b.add(QStringLiteral("<p>x</p>")).published);
        EXPECT_TRUE(
            b.text("index.php")
                .startsWith(
                    QStringLiteral("<title>%1 - December 2026</title>").arg(QLatin1String(shown))));
    }
}

// A static blog whose index page is not "index.html": the writer's own links to the front
// page in the index template and the footer name the index page, as the header's do; the PHP
// form keeps them as they are.
TEST(AddEntry, TemplateLinksToTheFrontPageNameTheIndexPageInTheStaticForm) {
    // The masters keep their .php names in both rounds; the extension setting decides what the
    // pages made from them are called, so "~footer.php" becomes footer.htm in the first round.
    for (const char* ext : {"htm", "php"}) {
        SCOPED_TRACE(ext);
        Blog b;
        b.values.ext = QString::fromLatin1(ext);
        b.values.indx = QStringLiteral("journal");
        b.putMaster("~footer.php", "<footer><a href=\".\">Home</a></footer>\r\n");
        b.putMaster("~index.php", "<p><a href='./'>Front</a></p>\r\n<!--New blog entry-->\r\n");
        ASSERT_TRUE(b.add(QStringLiteral("<p>Entry <a href=\".\">mine</a></p>")).published)
            << b.ui.messageTexts().join('\n').toStdString();
        const QString page = b.text(QStringLiteral("journal.") + ext);
        const QString footer = b.text(QStringLiteral("footer.") + ext);
        if (QLatin1String(ext) == QLatin1String("htm")) {
            EXPECT_TRUE(footer.contains(QLatin1String("<a href=\"journal.htm\">Home</a>")))
                << footer.toStdString();
            // Both spellings of the link, "." and "./", are replaced, and the writer's own kind of
            // quotes is kept.
            EXPECT_TRUE(page.contains(QLatin1String("<a href='journal.htm'>Front</a>")))
                << page.toStdString();
        } else {
            EXPECT_TRUE(footer.contains(QLatin1String("<a href=\".\">Home</a>")));
            EXPECT_TRUE(page.contains(QLatin1String("<a href='./'>Front</a>")));
        }
        // What the writer typed stays as typed.
        EXPECT_TRUE(page.contains(QLatin1String("<a href=\".\">mine</a>"))) << page.toStdString();
    }
}
