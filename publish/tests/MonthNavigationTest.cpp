// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/MonthNavigation.h"

#include "PagesFixture.h"

namespace inkwick {
namespace {

// Checks the month links of a blog in two ways: text() gets a list of page names and its HTML is
// compared whole, while blognav() works on the fixture's blog folder and the file it leaves there
// is read back. Both take the current month from session.blogmonth, so that is set before each
// call.
class MonthNavigationTest : public test::PagesFixture {};

// join() puts CRLF only between the lines, so the last one gets its own here.
QString lines(const QStringList& l) {
    return l.join("\r\n") + "\r\n";
}

TEST_F(MonthNavigationTest, GroupsMonthsUnderTheirYearsNewestFirst) {
    struct Case {
        const char* name;
        QString blogmonth;
        QStringList pages;
        QString expected;
    };
    // The current month is linked as "." and not by its page name, so 2026_02.php in a list gives
    // no second link, and an empty list still gives this one.
    const QString current = R"(<p><a href=".">Current Month</a></p>)";
    // Pages go in by ascending name and come out reversed, with a heading where the year changes:
    // after 2026_01.php, the page 2025_12.php brings "2025". 20ab_x.php has no month to name, so
    // its link text is empty and no heading is added.
    const Case cases[] = {
        {"across a new year",
         "2026_02",
         {"2025_11.php", "2025_12.php", "2026_01.php", "2026_02.php"},
         lines({"<h4>2026</h4>", current, R"(<p><a href="2026_01.php">January</a></p>)",
                "<h4>2025</h4>", R"(<p><a href="2025_12.php">December</a></p>)",
                R"(<p><a href="2025_11.php">November</a></p>)"})},
        {"only the current month", "2026_02", {"2026_02.php"}, lines({"<h4>2026</h4>", current})},
        {"no page at all", "2026_02", {}, lines({"<h4>2026</h4>", current})},
        {"early years get their headings too",
         "2007_02",
         {"2005_12.php", "2006_03.php", "2007_01.php", "2007_02.php"},
         lines({"<h4>2007</h4>", current, R"(<p><a href="2007_01.php">January</a></p>)",
                "<h4>2006</h4>", R"(<p><a href="2006_03.php">March</a></p>)", "<h4>2005</h4>",
                R"(<p><a href="2005_12.php">December</a></p>)"})},
        {"a name that is no month stays under the last heading",
         "2026_03",
         {"2026_01.php", "20ab_x.php", "2026_03.php"},
         lines({"<h4>2026</h4>", current, R"(<p><a href="20ab_x.php"></a></p>)",
                R"(<p><a href="2026_01.php">January</a></p>)"})},
        {"a name beyond ASCII is made ASCII, however long",
         "2026_03",
         {"20.php", "2026_" + QString(300, QChar(0xe9)) + ".php", "2026_03.php"},
         lines({"<h4>2026</h4>", current,
                R"(<p><a href="2026_)" + QString("&#233;").repeated(300) + R"(.php"></a></p>)",
                R"(<p><a href="20.php"></a></p>)"})},
    };
    for (const Case& c : cases) {
        session.blogmonth = c.blogmonth;
        EXPECT_EQ(MonthNavigation(context).text(c.pages), c.expected) << c.name;
    }
}

TEST_F(MonthNavigationTest, WritesTheNavigationFromTheFolderAndListsIt) {
    session.blogmonth = "2026_02";
    // Written out of order, so the sorting must come from blognav() itself; index.php is there to
    // be left out.
    for (const char* leaf : {"2026_02.php", "2025_12.php", "2026_01.php", "index.php"})
        put(QString::fromLatin1(leaf), "x");
    // Far longer than the new navigation, so old bytes would show at the end if the file were not
    // cut to its new length.
    put("blognav.htm", QByteArray(2000, 'o'));
    MonthNavigation(context).blognav();
    EXPECT_EQ(get("blognav.htm"),
              lines({"<h4>2026</h4>", R"(<p><a href=".">Current Month</a></p>)",
                     R"(<p><a href="2026_01.php">January</a></p>)", "<h4>2025</h4>",
                     R"(<p><a href="2025_12.php">December</a></p>)"})
                  .toLatin1());
    EXPECT_EQ(uploads.lines(), QStringList({"blognav.htm"}));
}

} // namespace
} // namespace inkwick
