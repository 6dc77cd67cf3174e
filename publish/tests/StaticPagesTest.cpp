// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/StaticPages.h"
#include "publish/tests/AddEntryFixture.h"

#include "publish/MonthNavigation.h"
#include "publish/tests/BlogFixture.h"

#include <gtest/gtest.h>

using namespace inkwick;
using namespace inkwick::test;

namespace {

using Part = StaticPages::Part;

// The header and footer includes take the extension of the page that runs them, so a .php page
// pulls in header.php and a .htm page header.htm, while the navigation is blognav.htm for both.
// The lines have to match the shipped ones character for character, since toPhp without a template
// is expected to give exactly this text back.
const QString headerLine =
    "<?php include __DIR__ . '/header.' . pathinfo(__FILE__, PATHINFO_EXTENSION); ?>";
const QString navLine = "<?php include __DIR__ . '/blognav.htm'; ?>";
const QString footerLine =
    "<?php include __DIR__ . '/footer.' . pathinfo(__FILE__, PATHINFO_EXTENSION); ?>";
// Each include stands on a line of its own ended by CRLF, and the navigation sits inside an
// element, so a comparison of whole pages also shows that the text and line breaks around an
// include stay untouched.
const QString phpPage = "<body>\r\n" + headerLine + "\r\n<main>x</main>\r\n<nav>\r\n" + navLine +
                        "\r\n</nav>\r\n" + footerLine + "\r\n</body>\r\n";

TEST(StaticPages, PartsGoBetweenMarkersAndBackToTheTemplatesIncludeLines) {
    // Header and navigation end with a line break and the footer does not. The expected page has
    // each end marker on its own line either way, so toStatic adds the break only where the part
    // lacks it.
    const StaticPages::Parts parts{"<header>H</header>\r\n", "<p>N</p>\r\n", "<footer>F</footer>"};
    const QString page = StaticPages::toStatic(phpPage, parts);
    EXPECT_EQ(page, QStringLiteral("<body>\r\n<!--inkwick:header-->\r\n<header>H</header>\r\n"
                                   "<!--/inkwick:header-->\r\n<main>x</main>\r\n<nav>\r\n"
                                   "<!--inkwick:nav-->\r\n<p>N</p>\r\n<!--/inkwick:nav-->\r\n"
                                   "</nav>\r\n<!--inkwick:footer-->\r\n<footer>F</footer>\r\n"
                                   "<!--/inkwick:footer-->\r\n</body>\r\n"));
    // Filling again replaces only what stands between the markers.
    const StaticPages::Parts later{"<header>H2</header>\r\n", "<p>N2</p>\r\n", ""};
    // The footer is empty in the later parts, yet its markers must stay in the page: the next
    // check fills the same page with the first parts again and could not get the footer back
    // without them.
    EXPECT_EQ(StaticPages::toStatic(page, later), StaticPages::toStatic(phpPage, later));
    EXPECT_EQ(StaticPages::toStatic(StaticPages::toStatic(page, later), parts), page);
    // Back to PHP with the template's own lines, or the shipped ones for a template without.
    EXPECT_EQ(StaticPages::toPhp(page, phpPage), phpPage);
    EXPECT_EQ(StaticPages::toPhp(page, QString()), phpPage);
    const QString own = "<?php include 'header.php'; ?>";
    // This template has a header line only, so the comparison stops at the main element and says
    // nothing about the navigation and footer lines.
    EXPECT_TRUE(StaticPages::toPhp(page, own).startsWith("<body>\r\n" + own + "\r\n<main>"));
    // A marker without its end, and a page without includes, stay as they are.
    for (const QString& odd : {QStringLiteral("<p>plain</p>"),
                               QStringLiteral("a <!--inkwick:nav--> b <?php echo 1; ?>")})
        EXPECT_EQ(StaticPages::toStatic(odd, parts), odd);
    // An include cut short on its line stays as it is, and so does what follows it: the
    // next "?>" (here in an entry) is not taken for the end of that line.
    const QString cut = "<?php include __DIR__ . '/header.' . pathinfo(__FILE__, PATHINF\r\n"
                        "<article>Really?> Yes.</article>\r\n";
    EXPECT_EQ(StaticPages::toStatic(cut, parts), cut);
}

TEST(StaticPages, LinksFollowRenamedPagesOnlyWhereTheyStandAsAnAddress) {
    // Each pair is an old and a new file name. In the cases that change, the name follows a quote
    // or a slash and is ended by a quote, "#", "?" or "<"; what comes after it, such as
    // "?q=caf%C3%A9&amp;l=de", is carried over unchanged.
    const StaticPages::Renames renames{{"2026_11.php", "2026_11.htm"}, {"index.php", "index.htm"}};
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"<a href=\"2026_11.php#x\">", "<a href=\"2026_11.htm#x\">"},
        {"<a href='2026_11.php'>", "<a href='2026_11.htm'>"},
        {"<link>https://b.org/2026_11.php#d-2</link>",
         "<link>https://b.org/2026_11.htm#d-2</link>"},
        {"href=\"https://b.org/index.php?q=caf%C3%A9&amp;l=de\"",
         "href=\"https://b.org/index.htm?q=caf%C3%A9&amp;l=de\""},
        // Words in the text and other names that merely contain it are left alone.
        {"see 2026_11.php today", "see 2026_11.php today"},
        {"href=\"old2026_11.php\" href=\"2026_11.phps\"",
         "href=\"old2026_11.php\" href=\"2026_11.phps\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StaticPages::renameLinks(QLatin1String(c.text), renames),
                  QLatin1String(c.expected))
            << c.text;
}

TEST(StaticPages, TheStaticRedirectRefreshesToTheIndexPageWithALinkAndACanonicalOne) {
    const QString shipped =
        "<?php header('Location: home.htm', true, 302); exit; ?>\r\n"
        "<html><head>\r\n<meta http-equiv=\"refresh\" content=\"0; url=home.htm\">\r\n"
        "</head><body><a href=\"home.htm\">front page</a></body></html>\r\n";
    // The PHP line goes together with its line break, so the page starts at the html tag, and the
    // canonical link is put in just before the head closes. The rest of the template stays as it
    // was.
    const QString page = StaticPages::staticRedirect(shipped, "home.htm", "https://b.org/home.htm");
    EXPECT_EQ(page, QStringLiteral("<html><head>\r\n<meta http-equiv=\"refresh\" content=\"0; "
                                   "url=home.htm\">\r\n<link rel=\"canonical\" "
                                   "href=\"https://b.org/home.htm\">\r\n</head><body><a "
                                   "href=\"home.htm\">front page</a></body></html>\r\n"));
    // A template that is only PHP leaves a page of our own.
    const QString own =
        StaticPages::staticRedirect("<?php header('Location: home.htm'); ?>\r\n", "home.htm", "c");
    // Only the parts that make the redirect work are checked here, so the wording of the built-in
    // page can change freely.
    EXPECT_FALSE(own.contains("<?php"));
    EXPECT_TRUE(own.contains("<meta http-equiv=\"refresh\" content=\"0; url=home.htm\">"));
    EXPECT_TRUE(own.contains("<a href=\"home.htm\">"));
    EXPECT_TRUE(own.contains("<link rel=\"canonical\" href=\"c\">"));
}

// A blog on the shipped templates with the given extension, one entry per date.
struct ShippedBlog : Blog {
    explicit ShippedBlog(const QString& ext) {
        values.ap = QStringLiteral(INKWICK_TEST_TEMPLATES_DIR);
        values.ext = ext;
        values.blogfolurl = QStringLiteral("https://blog.example.org");
    }
    // The date is set before the entry is added, because it decides which month the entry belongs
    // to. A failed ASSERT leaves only this helper, not the test that called it, so the message
    // carries the texts the user interface showed.
    void publish(int y, int m, int d, const QString& text) {
        beginEntry(y, m, d);
        ASSERT_TRUE(add(text).published) << ui.messageTexts().join('\n').toStdString();
    }
    // The block starts with the begin marker and stops just before the end marker, so a comparison
    // has to include the begin marker and its line break. A page lacking either marker gives an
    // empty string.
    QString navBlockOf(const QString& leaf) const {
        const QString page = text(leaf);
        const qsizetype b = page.indexOf(StaticPages::beginMarker(Part::Nav));
        const qsizetype e = page.indexOf(StaticPages::endMarker(Part::Nav));
        return b < 0 || e < 0 ? QString() : page.mid(b, e - b);
    }
};

TEST(StaticPages, ANewMonthRewritesTheNavigationOfEveryMonthPageAndListsThem) {
    ShippedBlog b(QStringLiteral("htm"));
    b.publish(2026, 10, 5, "<p>October</p>");
    b.publish(2026, 11, 5, "<p>November</p>");
    b.publish(2026, 12, 5, "<p>December</p>");
    // Clearing the list here leaves in it only what the January entry causes.
    b.uploads.clear();
    b.publish(2027, 1, 2, "<p>January</p>");

    const QStringList months{"2026_10.htm", "2026_11.htm", "2026_12.htm"};
    // The navigation covers the new month too, although 2027_01.htm is only a redirect while
    // January's entries stand on the index page.
    const QString nav = MonthNavigation(b.ctx).text(months + QStringList{"2027_01.htm"});
    EXPECT_EQ(b.text("blognav.htm"), nav);
    for (const QString& leaf : months + QStringList{"index.htm"}) {
        SCOPED_TRACE(leaf.toStdString());
        EXPECT_EQ(b.navBlockOf(leaf), StaticPages::beginMarker(Part::Nav) + "\r\n" + nav);
        EXPECT_TRUE(b.uploads.lines().contains(leaf));
        const QString page = b.text(leaf);
        EXPECT_FALSE(page.contains("<?php"));
        EXPECT_TRUE(page.contains(StaticPages::beginMarker(Part::Header)));
        EXPECT_TRUE(page.contains(StaticPages::beginMarker(Part::Footer)));
    }
    const QString redirect = b.text("2027_01.htm");
    EXPECT_FALSE(redirect.contains("<?php"));
    EXPECT_TRUE(redirect.contains("url=index.htm\""));
    EXPECT_TRUE(
        redirect.contains("<link rel=\"canonical\" href=\"https://blog.example.org/index.htm\">"));

    // A second entry of the month changes no month page.
    b.uploads.clear();
    b.publish(2027, 1, 3, "<p>More</p>");
    // The whole list is compared, order included. The navigation text is the same as after the
    // first January entry, so neither blognav.htm nor a month page may appear.
    EXPECT_EQ(b.uploads.lines(), (QStringList{"index.htm", "header.htm", "footer.htm", "rss.xml",
                                              "blogpreview.htm", "sitemap.xml"}));
}

TEST(StaticPages, AHandEditOutsideTheMarkersSurvivesAndTheInsideIsRenewed) {
    ShippedBlog b(QStringLiteral("html"));
    b.publish(2026, 11, 5, "<p>November</p>");
    b.publish(2026, 12, 5, "<p>December</p>");
    QString page = b.text("2026_11.html");
    page.replace("<main", "<p>My own note</p>\r\n<main");
    // The scribble goes right behind the begin marker and so inside the footer block, while the
    // note above stands outside every block.
    page.replace(StaticPages::beginMarker(Part::Footer) + "\r\n",
                 StaticPages::beginMarker(Part::Footer) + "\r\nscribble");
    b.write("2026_11.html", page.toLatin1());
    // A changed footer template reaches every page, like a new month.
    QByteArray footer = b.read("~footer.php");
    footer.replace("Feed", "The feed");
    b.write("~footer.php", footer);
    b.uploads.clear();
    // December already has an entry, so no new month forces a rewrite and the changed footer is
    // the only reason for November's page to be renewed.
    b.publish(2026, 12, 6, "<p>Later</p>");

    const QString after = b.text("2026_11.html");
    EXPECT_TRUE(after.contains("<p>My own note</p>\r\n<main"));
    EXPECT_FALSE(after.contains("scribble"));
    EXPECT_TRUE(after.contains("The feed"));
    EXPECT_TRUE(b.uploads.lines().contains("2026_11.html"));
}

TEST(StaticPages, PhpPagesKeepTheirIncludes) {
    ShippedBlog b(QStringLiteral("php"));
    b.publish(2026, 11, 5, "<p>November</p>");
    b.publish(2026, 12, 5, "<p>December</p>");
    for (const char* leaf : {"2026_11.php", "index.php"}) {
        EXPECT_TRUE(b.text(leaf).contains(navLine)) << leaf;
        // No static part; only the entries' own markers.
        for (const char* part : {"inkwick:header", "inkwick:nav", "inkwick:footer"})
            EXPECT_FALSE(b.text(leaf).contains(part)) << leaf;
        EXPECT_TRUE(b.text(leaf).contains("<!--inkwick:entry ")) << leaf;
    }
    // PHP can send a header only before any output, so the redirect code has to be the very first
    // thing in the page.
    EXPECT_TRUE(b.text("2026_12.php").startsWith("<?php header("));
}

} // namespace
