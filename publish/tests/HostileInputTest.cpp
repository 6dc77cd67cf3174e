// SPDX-License-Identifier: GPL-3.0-or-later
// Pages, settings and entries as a careless hand or a hostile file leaves them: the blog
// folder's bounds hold, a misplaced stamp marker stops Add Entry, and what XML forbids
// never reaches the feed or a page.
#include "publish/AddEntry.h"

#include "core/BlogFolderLock.h"
#include "core/FileError.h"
#include "publish/tests/BlogFixture.h"
#include "publish/tests/FeedReader.h"
#include "settings/Session.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace inkwick;
using namespace inkwick::test;

namespace {

// The blog folder is root/blog, so that a write beside it would show in root; the shipped
// templates are the masters.
struct NestedBlog : BlogFixture {
    // The base class is built first, so dir and values are ready here; the folder is made before
    // the tests write into it.
    NestedBlog() {
        QDir(dir.path()).mkdir(QStringLiteral("blog"));
        values.blog = dir.path() + QStringLiteral("/blog");
        values.ap = QStringLiteral(INKWICK_TEST_TEMPLATES_DIR);
    }

    // A new command is made for each call, so two calls in one test share what ctx refers to and
    // the files on disk, but no state of the command itself.
    AddEntryResult add(const QString& entry) {
        AddEntry command(ctx, {}, {});
        return command.run(entry);
    }
};

TEST(HostileInput, NamesFromACraftedSettingsFileNeverLeadOutOfTheBlogFolder) {
    // The same crafted names come in by two ways: through Session::load, which cleans them, and
    // straight into the values, where the check at the path itself has to stop them.
    for (const bool throughLoad : {true, false}) {
        SCOPED_TRACE(throughLoad ? "loaded from the settings file" : "set as they are");
        NestedBlog b;
        QFile victim(b.dir.filePath(QStringLiteral("victim.php")));
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("the person's own file\n");
        victim.close();
        // Taken once victim.php exists, so the later comparison shows a change to its bytes as
        // well as a new file beside the blog folder.
        const QMap<QString, QByteArray> before = b.outside();

        const QString crafted = QStringLiteral("../victim");
        if (throughLoad) {
            // The settings file lives in a temporary folder of its own and so does not show up
            // among the files compared in root.
            QTemporaryDir config;
            const QString datfile = config.filePath(QStringLiteral("Inkwick.dat"));
            QFile file(datfile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Both placeholders are filled by one arg() call, so a "%2" inside the blog path would
            // not be taken for the second one. lastblogmonth and blogmonth differ, which makes the
            // entry the first of a new month.
            file.write(QString::fromUtf8(R"json({"blog": "%1", "index": "../victim",
                "lastblogmonth": "../victim", "blogmonth": "../dropped", "shortdate": "20261217",
                "longdate": "%2", "blogmonthfull": "December 2026", "ld(0)": "Thursday 17",
                "ld(1)": "th"})json")
                           .arg(b.values.blog, b.session.longdate)
                           .toUtf8());
            file.close();
            b.settings.LoadFile(datfile);
            UploadList uploads;
            EditorLook look;
            std::optional<int> pic;
            Session::load(b.settings, b.values, b.session, uploads, look, pic);
            // Cleaning the names must leave the real folder path whole, slashes included; if it
            // did not, the checks below would look at the wrong folder.
            ASSERT_EQ(b.values.blog, QDir(b.dir.path()).filePath(QStringLiteral("blog")));
        } else {
            b.values.indx = crafted;
            // The last month is read from the settings and the current one from the session, so
            // the two crafted values are set in different places. They differ here too, as in the
            // loaded case.
            b.settings.SetValue(QStringLiteral("lastblogmonth"), crafted);
            b.session.blogmonth = QStringLiteral("../dropped");
        }
        // An index page under the crafted name's month, so that a new month archives it.
        b.write(QStringLiteral("index.php"), "<!--New blog entry-->");
        const AddEntryResult r = b.add(QStringLiteral("<p>Entry</p>"));

        EXPECT_EQ(b.outside(), before) << "written outside the blog folder";
        if (throughLoad) {
            // The cleaned names are plain names inside the folder, and the entry is there.
            EXPECT_TRUE(r.published) << b.ui.messageTexts().join('\n').toStdString();
            // Cleaning takes the slash out: "../victim" becomes "..victim", and with the extension
            // the page is "..victim.php", an ordinary leaf name although it starts with two dots.
            // "../dropped" goes the same way.
            EXPECT_TRUE(b.exists(QStringLiteral("..victim.php")));
            EXPECT_TRUE(b.exists(QStringLiteral("..dropped.php")));
        } else {
            // Names no load has cleaned are refused where the path is made.
            EXPECT_FALSE(r.published);
            // One message and no more: the entry stops at the first refused path.
            ASSERT_EQ(b.ui.messages.size(), 1);
            EXPECT_TRUE(b.ui.messages[0].text.contains(QLatin1String("blog folder")))
                << b.ui.messages[0].text.toStdString();
        }
    }
}

// Several programs, each with its own settings, adding to one blog folder at once, each
// holding the folder's lock as the window does: every entry arrives, once.
TEST(HostileInput, ProgramsAddingToOneFolderAtOnceLoseNoEntry) {
    NestedBlog b;
    // Entry 0 is added before the programs start, so the children add to pages and a feed that
    // exist already.
    ASSERT_TRUE(b.add(QStringLiteral("<p>entry 0</p>")).published);
    constexpr int programs = 6;
    std::vector<pid_t> children;
    for (int i = 1; i <= programs; ++i) {
        // The child gets a copy of the fixture's memory. What it changes in the session or the
        // upload list stays with it; the parent learns of its work through the files on disk and
        // the exit status.
        const pid_t pid = ::fork();
        if (pid == 0) {
            SettingsFile own; // as each program's own settings file left it
            // The last month equals the current one, so no child takes its entry for the first of
            // a new month and archives the index page.
            own.SetValue(QStringLiteral("lastblogmonth"), b.session.blogmonth);
            PublishContext ctx{b.values, b.session, b.uploads, own, b.tarrow, b.clock, b.ui};
            // Stays false if the locked part does not run, so a program that misses the lock exits
            // with 1. _exit() runs no destructors: the child must not tear down the fixture the
            // others still use, nor return into the test runner.
            bool published = false;
            BlogFolderLock::run(
                b.values.blog, b.ui, QStringLiteral("Add Entry to Blog"),
                [&] {
                    AddEntry command(ctx, {}, {});
                    published = command.run(QStringLiteral("<p>entry %1</p>").arg(i)).published;
                },
                60000);
            ::_exit(published ? 0 : 1);
        }
        // Reached by the parent alone, since the child has left through _exit(); a failed fork
        // gives -1 and ends the test here.
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    // The pages are read after the last child has ended, so the counts below do not depend on
    // which program was quickest.
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "program " << pid;
    }
    // A count of 1 catches both faults: 0 is an entry overwritten by another program, 2 is one
    // merged twice. The closing tag is part of the search so that "entry 1" would not also match
    // "entry 10" if there were more programs.
    const QByteArray index = b.read(QStringLiteral("index.php"));
    for (int i = 0; i <= programs; ++i)
        EXPECT_EQ(index.count("<p>entry " + QByteArray::number(i) + "</p>"), 1) << "entry " << i;
    // With six programs and entry 0 the feed must hold seven items.
    EXPECT_EQ(parseFeed(b.read(QStringLiteral("rss.xml"))).items.size(), programs + 1);
}

TEST(HostileInput, ALinkOutOfTheBlogFolderIsNotWrittenThrough) {
    NestedBlog b;
    // The first entry puts header.php in the folder, which is what lets the test remove it and set
    // a link in its place.
    ASSERT_TRUE(b.add(QStringLiteral("<p>First</p>")).published);
    const QString outsideFile = b.dir.filePath(QStringLiteral("bashrc"));
    QFile f(outsideFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("precious\n");
    f.close();
    // A blog folder unpacked from an archive may hold links.
    ASSERT_TRUE(QFile::remove(b.path(QStringLiteral("header.php"))));
    ASSERT_TRUE(QFile::link(outsideFile, b.path(QStringLiteral("header.php"))));

    // Taken after the link is made and before the second entry, so a write that followed the link
    // would show as changed bytes of bashrc.
    const QMap<QString, QByteArray> before = b.outside();
    EXPECT_FALSE(b.add(QStringLiteral("<p>Second</p>")).published);
    EXPECT_EQ(b.outside(), before);
    ASSERT_FALSE(b.ui.messages.isEmpty());
    // The message has to name the link inside the blog folder, since that is the file the writer
    // can put right.
    EXPECT_TRUE(b.ui.messages.back().text.contains(b.path(QStringLiteral("header.php"))));
}

// A page or template that is a link out of the folder is not read: what it points to would
// be merged into pages and the feed, and published.
TEST(HostileInput, ALinkOutOfTheBlogFolderIsNotReadIntoThePages) {
    for (const char* leaf : {"~blogentry.htm", "index.php", "~header.php"}) {
        SCOPED_TRACE(leaf);
        NestedBlog b;
        ASSERT_TRUE(b.add(QStringLiteral("<p>First</p>")).published);
        const QString secret = b.dir.filePath(QStringLiteral("id_rsa"));
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The planted file holds both the index page's marker and the template's placeholder.
        // Merging it would work if it were read, so the entry fails because of the link and not
        // for want of a marker.
        f.write("PRIVATE KEY <!--New blog entry--> {blogentrytext}\n");
        f.close();
        ASSERT_TRUE(QFile::remove(b.path(QString::fromLatin1(leaf))));
        ASSERT_TRUE(QFile::link(secret, b.path(QString::fromLatin1(leaf))));

        b.beginEntry(2026, 12, 18);
        EXPECT_FALSE(b.add(QStringLiteral("<p>Second</p>")).published);
        // The whole folder is searched, not just the page that was linked, because text from a
        // template could end up in the index page, the feed or the preview.
        for (auto [name, bytes] : b.tree().asKeyValueRange())
            EXPECT_FALSE(bytes.contains("PRIVATE KEY")) << name.toStdString();
        ASSERT_FALSE(b.ui.messages.isEmpty());
        EXPECT_TRUE(b.ui.messages.back().text.contains(QLatin1String("outside the blog folder")))
            << b.ui.messages.back().text.toStdString();
    }
}

TEST(HostileInput, TheStampIsRenewedWhereverItsMarkersStandButNeverAcrossTheEntrysPlace) {
    // Must agree with the date and time that the fixture's session and clock give, as it is
    // compared letter by letter.
    const char* stamp = "Thursday 17 December 2026 09:41:07 PM";
    // The bars in the pages are plain text that makes a shifted or swallowed part easy to see. In
    // the two pages that must be refused, the text from the opening marker to the next end marker
    // includes the entry's place, so filling in the stamp would wipe out that place.
    const struct {
        const char* what;
        const char* page;
        const char* after; // '@' the stamp, '#' the merged entry; nullptr: Add Entry stops
    } cases[] = {
        {"the pair before the entry",
         "<!--lastupdated-->old<!--/lastupdated-->|<!--New blog entry-->|older",
         "<!--lastupdated-->@<!--/lastupdated-->|#|older"},
        // The top end marker misspelt: the next one stands behind the entries.
        {"the end marker after the entry",
         "<!--lastupdated-->old<!--/lastupdate-->|<!--New blog entry-->|older"
         "<!--lastupdated-->x<!--/lastupdated-->",
         nullptr},
        {"the end marker only after the entry",
         "<!--lastupdated-->old|<!--New blog entry-->|older<!--/lastupdated-->", nullptr},
        {"a pair at the foot, after the entries",
         "top|<!--New blog entry-->|older<!--lastupdated-->old<!--/lastupdated-->",
         "top|#|older<!--lastupdated-->@<!--/lastupdated-->"},
        {"a pair at the top and one at the foot",
         "<!--lastupdated--><!--/lastupdated-->|<!--New blog entry-->|older"
         "<!--lastupdated-->old<!--/lastupdated-->foot",
         "<!--lastupdated-->@<!--/lastupdated-->|#|older<!--lastupdated-->@<!--/lastupdated-->"
         "foot"},
        {"an opening marker alone after a pair",
         "<!--lastupdated-->old<!--/lastupdated-->|<!--New blog entry-->|<!--lastupdated-->",
         "<!--lastupdated-->@<!--/lastupdated-->|#|<!--lastupdated-->"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NestedBlog b;
        // The month of the entry, so that the handwritten index page is added to and not archived
        // as last month's.
        b.settings.SetValue(QStringLiteral("lastblogmonth"), QStringLiteral("2026_12"));
        b.write(QStringLiteral("index.php"), c.page);
        // The entry may hold the markers too; they are the writer's text.
        const QString entry = QStringLiteral("E<!--lastupdated-->e<!--/lastupdated-->");
        const AddEntryResult r = b.add(entry);

        if (!c.after) {
            EXPECT_FALSE(r.published);
            // The refusal comes before the first write: the index page keeps its bytes, and
            // neither the feed nor the preview is made.
            EXPECT_EQ(b.read(QStringLiteral("index.php")), QByteArray(c.page));
            EXPECT_FALSE(b.exists(QStringLiteral("rss.xml")));
            EXPECT_FALSE(b.exists(QStringLiteral("blogpreview.htm")));
            ASSERT_EQ(b.ui.messages.size(), 1);
            EXPECT_EQ(b.ui.messages[0].title, QLatin1String("Add Entry to Blog"));
            EXPECT_TRUE(b.ui.messages[0].text.contains(b.path(QStringLiteral("index.php"))))
                << b.ui.messages[0].text.toStdString();
            continue;
        }
        ASSERT_TRUE(r.published) << b.ui.messageTexts().join('\n').toStdString();
        EXPECT_TRUE(b.ui.messages.isEmpty()) << b.ui.messageTexts().join('\n').toStdString();
        // The expected text is built from the template that the blog folder itself holds after the
        // entry. Latin-1 maps one byte to one character, so the comparison below is byte for byte,
        // line ends included.
        QString merged = QString::fromLatin1(b.read(QStringLiteral("~blogentry.htm")));
        // The entry's part of the template goes between the markers.
        merged
            .replace(QLatin1String("-->\r\n<article"),
                     QLatin1String("-->\r\n<!--inkwick:entry {bookmark}-->\r\n<article"))
            .replace(QLatin1String("</article>\r\n"),
                     QLatin1String("</article>\r\n<!--/inkwick:entry-->\r\n"));
        // The marker put in above brings its own {bookmark}, so it has to be there before this
        // step fills it. The entry's text goes in last, so that nothing in it is taken for a
        // placeholder.
        merged.replace(QLatin1String("{longdate}"), b.session.longdate)
            .replace(QLatin1String("{bookmark}"), bookmarkOf(b.session))
            .replace(QLatin1String("{blogentrytext}"), entry);
        QString expected = QLatin1String(c.after);
        // '@' is replaced before '#', because the merged entry that '#' brings in may hold an '@'
        // of its own that is not a stamp.
        expected.replace(QLatin1Char('@'), QLatin1String(stamp));
        expected.replace(QLatin1Char('#'), merged);
        EXPECT_EQ(QString::fromLatin1(b.read(QStringLiteral("index.php"))), expected);
    }
}

TEST(HostileInput, WhatXmlForbidsNeverReachesTheFeedOrThePages) {
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // A missing xmllint fails the test instead of skipping it, so the check by a second XML parser
    // cannot drop out unnoticed.
    ASSERT_FALSE(xmllint.isEmpty()) << "xmllint (libxml2-utils) is installed by install-deps";
    NestedBlog b;
    b.values.rsstitle = QStringLiteral("Notes\uFFFE from \uFFFFhere");
    const QString entry = QStringLiteral("<p>tab\tvt\x0B ff\x0C esc\x1B[1m caf\u00E9 ") +
                          QChar(0xD800) + QStringLiteral("end</p>");
    ASSERT_TRUE(b.add(entry).published) << b.ui.messageTexts().join('\n').toStdString();
    // The second entry reads the feed the first one wrote, so the text must also come through
    // being parsed and written again.
    ASSERT_TRUE(b.add(entry).published); // read back and written again

    QProcess check;
    check.start(xmllint, {QStringLiteral("--noout"), b.path(QStringLiteral("rss.xml"))});
    // False as well when xmllint could not be started, so the exit code below is that of a
    // finished run.
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();

    const QByteArray feed = b.read(QStringLiteral("rss.xml"));
    EXPECT_TRUE(feed.contains("<title>Notes from here</title>"));
    // Forbidden characters are dropped without a substitute: "vt", the control and the space give
    // "vt ". The e with its accent is allowed, and stands as its decimal reference, 233.
    EXPECT_TRUE(feed.contains("tab\tvt ff esc[1m caf&#233; end")) << feed.toStdString();
    for (const char* leaf : {"rss.xml", "index.php", "header.php", "blogpreview.htm"}) {
        const QByteArray page = b.read(QLatin1String(leaf));
        for (const char forbidden : {'\x0B', '\x0C', '\x1B'})
            EXPECT_FALSE(page.contains(forbidden)) << leaf << " holds " << int(forbidden);
        // The forbidden characters could also arrive as decimal references: 65534 is U+FFFE, 65535
        // is U+FFFF and 55296 is the surrogate U+D800. XML forbids them in this form too, and a
        // search for raw bytes would miss them.
        for (const char* reference : {"&#65534;", "&#65535;", "&#55296;"})
            EXPECT_FALSE(page.contains(reference)) << leaf << " holds " << reference;
    }
}

TEST(HostileInput, AFeedMadeIllFormedByAnEarlierVersionIsMendedWhenWrittenAgain) {
    // The reference &#65534; and the raw controls in the CDATA section each make this feed
    // ill-formed, so a strict parser would stop before the end of the old item.
    NestedBlog b;
    // As the feed stood after an entry with controls and a title with U+FFFE.
    b.write(QStringLiteral("rss.xml"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<rss version=\"2.0\">\r\n"
            "\r\n<channel>\r\n  <title>Notes&#65534;</title>\r\n  <link>x</link>\r\n"
            "  <description></description>\r\n  <item>\r\n    <title>Old&#65534; day</title>\r\n"
            "    <link>https://blog.example.org/index.php#old</link>\r\n"
            "    <description><![CDATA[<p>vt\x0B esc\x1B</p>]]></description>\r\n"
            "    <guid isPermaLink=\"false\">2026_12#old</guid>\r\n  </item>\r\n"
            "</channel>\r\n\r\n</rss>\r\n");
    // The same month as the new entry, so that the old item and the new one meet in one index page
    // and one feed.
    b.settings.SetValue(QStringLiteral("lastblogmonth"), b.session.blogmonth);
    b.write(QStringLiteral("index.php"), "<!--New blog entry-->");
    ASSERT_TRUE(b.add(QStringLiteral("<p>New</p>")).published);

    const ParsedFeed feed = parseFeed(b.read(QStringLiteral("rss.xml")));
    ASSERT_TRUE(feed.wellFormed) << feed.error.toStdString();
    // Two items show that the old one was mended and not dropped. The new entry comes first in the
    // file, so the old one is at index 1.
    ASSERT_EQ(feed.items.size(), 2);
    // Just the forbidden character goes: "Old", U+FFFE and " day" become "Old day", with the space
    // kept.
    EXPECT_EQ(feed.items[1].title, QStringLiteral("Old day"));
    EXPECT_EQ(feed.items[1].description, QStringLiteral("<p>vt esc</p>"));
}

} // namespace
