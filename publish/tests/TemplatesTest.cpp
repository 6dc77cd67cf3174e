// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped templates carry what the publishing steps rely on.
#include "PagesFixture.h"
#include "publish/AddEntry.h"
#include "publish/BlogFolder.h"
#include "publish/EntryDates.h"
#include "publish/PreviewPage.h"
#include "publish/RssFeed.h"
#include "testsupport/MemoryEntryBox.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace inkwick {
namespace {

// Checks the blog's templates twice over, as the bytes they ship with and as the pages that come
// out of publishing. The tests read each template by its leaf name through master, from the
// directory set by INKWICK_TEST_TEMPLATES_DIR. The plain tests look at those bytes alone or merge
// them by hand. The line-break test also needs the fixture: it publishes entries into the
// fixture's folder with its settings and clock, then scans the files found there with bareBreak.
QByteArray master(const char* leaf) {
    return test::PagesFixture::bytesOf(QStringLiteral(INKWICK_TEST_TEMPLATES_DIR "/") + leaf);
}

// Where the text has a line break that is not CR LF, or -1.
qsizetype bareBreak(const QByteArray& text) {
    // Both halves of a pair are tested, so a lone CR is found as well as a lone LF: "a\r\nb\n"
    // passes positions 1 and 2 and gives 4. Empty text gives -1.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '\n' && (i == 0 || text.at(i - 1) != '\r'))
            return i;
        if (text.at(i) == '\r' && (i + 1 == text.size() || text.at(i + 1) != '\n'))
            return i;
    }
    return -1;
}

class TemplatesTest : public test::PagesFixture {};

TEST(Templates, AreAsciiAndDeclareUtf8) {
    for (const QString& leaf : BlogFolder::templateNames()) {
        if (leaf == "rss.png")
            continue;
        const QByteArray bytes = master(leaf.toLatin1().constData());
        // An empty template would pass the all_of below without a byte being tested, so it has to
        // fail here.
        ASSERT_FALSE(bytes.isEmpty()) << leaf.toStdString();
        // Masking the top bit works whether char is signed or not. Pure ASCII is also why other
        // tests may read the templates with fromLatin1.
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
            << leaf.toStdString();
    }
    for (const char* page : {"~index.php", "~redirect.php"})
        EXPECT_TRUE(master(page).contains("<meta charset=\"utf-8\">")) << page;
    const QImage icon = QImage::fromData(master("rss.png"), "PNG");
    EXPECT_FALSE(icon.isNull());
    EXPECT_GE(icon.width(), 16);
}

// The contrast ratio of the web's accessibility guidelines, as the editor's colouring
// measures it.
double contrastOf(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        // The weights add up to 1, so luminance runs from 0 for black to 1 for white.
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The order of the two colours does not matter, and 0.05 keeps the divisor above zero. Black
    // on white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The master style sheet in both of the reader's schemes: the dark one when the system asks
// for it, and in each the text, the quieter text and the links readable on the paper.
TEST_F(TemplatesTest, TheMasterStyleSheetFollowsTheDarkPreferenceAndStaysReadable) {
    const QString css = QString::fromLatin1(master("blog.css"));
    const qsizetype dark = css.indexOf(QStringLiteral("@media (prefers-color-scheme: dark)"));
    // The position splits the sheet in two below. With -1, left() would return the whole sheet and
    // the light half would mean nothing.
    ASSERT_GE(dark, 0);
    EXPECT_TRUE(css.left(dark).contains(QStringLiteral("color-scheme: light dark;")));
    for (const QString& palette : {css.left(dark), css.mid(dark)}) {
        const auto colour = [&palette](const char* name) {
            const QRegularExpression value(QStringLiteral("--%1: (#[0-9a-fA-F]{3,6});").arg(name));
            const QRegularExpressionMatch m = value.match(palette);
            // Not an ASSERT, which can't be used in a lambda that returns a value.
            EXPECT_TRUE(m.hasMatch()) << name;
            return QColor(m.captured(1));
        };
        const QColor paper = colour("paper");
        for (const char* name : {"text", "muted", "accent"})
            EXPECT_GE(contrastOf(colour(name), paper), 4.5) << name;
    }
    // Contrast is the same with text and paper swapped, so two light palettes would pass the loop
    // above. This shows that the second one has a dark paper.
    EXPECT_LT(QColor(QRegularExpression(QStringLiteral("--paper: (#[0-9a-fA-F]{3,6});"))
                         .match(css.mid(dark))
                         .captured(1))
                  .lightnessF(),
              0.2);
}

TEST_F(TemplatesTest, TheyAndEverythingMadeFromThemBreakLinesWithCrLf) {
    for (const QString& leaf : BlogFolder::templateNames()) {
        if (leaf != "rss.png") {
            EXPECT_EQ(bareBreak(master(leaf.toLatin1().constData())), -1) << leaf.toStdString();
        }
    }
    // Both forms of a blog, made through a new month with a day's second entry, the feed's
    // comment and the preview page.
    for (const char* ext : {"php", "htm"}) {
        SCOPED_TRACE(ext);
        // Emptied for each extension, so that pages of the php round are neither counted nor
        // scanned in the htm round.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        values.ext = ext;
        values.indx = QStringLiteral("journal");
        values.rssentries = 1;
        // The settings outlive the round: without this the second would start with the month the
        // first one left.
        settings.SetValue(QStringLiteral("lastblogmonth"), QString());
        const QDate days[] = {{2026, 11, 12}, {2026, 11, 12}, {2026, 12, 17}};
        for (const QDate& day : days) {
            clock.set(QDateTime(day, QTime(20, 15, 0)));
            test::MemoryEntryBox box;
            EntryDates(context).New(box, {});
            // The text's own breaks are CR LF already, so a bare break found later comes from a
            // template or a publishing step.
            AddEntry add(context, {}, [] {});
            ASSERT_TRUE(add.run("<h4>Frost</h4>\r\n<p>One</p>\r\n<p>Two</p>").published)
                << ui.messageTexts().join("\n").toStdString();
        }
        values.indx = QStringLiteral("index");
        ASSERT_TRUE(RssFeed(context).GenXML(QStringLiteral("journal.") + ext));
        PreviewPage(context).write("<p>Draft</p>\r\n<p>More</p>");
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        // Keeps the scan below from passing merely because few files were made.
        EXPECT_GE(files.size(), 15) << files.join(' ').toStdString();
        for (const QString& leaf : files) {
            if (leaf != "rss.png") {
                EXPECT_EQ(bareBreak(get(leaf)), -1) << leaf.toStdString();
            }
        }
    }
}

TEST(Templates, CarryTheirPlaceholdersAndMarkers) {
    const QByteArray index = master("~index.php");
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
    // The closing bracket is left out of the text sought, so further arguments to header() may
    // follow.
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
    // Each entry brings the marker along, so the next one goes in above it: after two rounds the
    // page reads marker, second, first. The entry is copied because replace changes the string in
    // place.
    for (const char* text : {"first", "second", "third"})
        page.replace("<!--New blog entry-->", QString(entry).replace("{blogentrytext}", text));
    // With no marker left the next entry would have nowhere to go; with two it would go in twice.
    EXPECT_EQ(page.count("<!--New blog entry-->"), 1);
    const auto third = page.indexOf("third"), second = page.indexOf("second");
    // Only third needs the test against -1: a missing second or first already fails the comparison
    // to its left.
    EXPECT_TRUE(third >= 0 && third < second && second < page.indexOf("first"));
}

} // namespace
} // namespace inkwick
