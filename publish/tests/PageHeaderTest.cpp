// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/PageHeader.h"

#include "PagesFixture.h"
#include "core/FileError.h"

namespace inkwick {
namespace {

// Checks how the header template is filled and how header and footer reach the blog folder.
// headerText() is tested on plain strings, GenHeader() on the files it reads, writes and lists for
// upload. Title and icon setting come from the fixture's values, which each test changes before it
// calls. The title is filled in wherever its placeholder stands, but the icon block needs an
// opening marker followed by a closing one; otherwise that part of the template stays unchanged.
class PageHeaderTest : public test::PagesFixture {};

TEST_F(PageHeaderTest, FillsTheTitleAndTheIconBlockBetweenItsMarkers) {
    const QString icon = PageHeader::feedIconBlock();
    struct Case {
        const char* name;
        bool show;
        QString header;
        QString expected;
    };
    const Case cases[] = {
        {"icon off", false, "<h1>{rsstitle}</h1><!--rssicon-->old<!--/rssicon-->{rsstitle}",
         "<h1>Notes</h1><!--rssicon--><!--/rssicon-->Notes"},
        {"icon on", true, "<h1>{rsstitle}</h1><!--rssicon--><!--/rssicon-->!",
         "<h1>Notes</h1><!--rssicon-->" + icon + "<!--/rssicon-->!"},
        {"no markers", true, "<h1>{rsstitle}</h1><!--/rssicon-->", "<h1>Notes</h1><!--/rssicon-->"},
        {"no closing marker", true, "<!--rssicon-->x", "<!--rssicon-->x"},
        {"markers the wrong way round", true, "a<!--/rssicon-->b<!--rssicon-->c",
         "a<!--/rssicon-->b<!--rssicon-->c"},
    };
    for (const Case& c : cases) {
        values.rssshow = c.show;
        EXPECT_EQ(PageHeader(context).headerText(c.header), c.expected) << c.name;
    }
    // The table above takes the block from the code itself, so only this line pins its actual
    // markup.
    EXPECT_EQ(icon, R"(<p class="feed-link"><a href="rss.xml"><img src="rss.png" alt="Subscribe">)"
                    R"( Subscribe</a></p>)");
}

TEST_F(PageHeaderTest, WritesHeaderAndFooterWithTheExtensionAndListsThem) {
    values.ext = "htm";
    values.rsstitle = QString::fromUtf8("Caf\u00e9 \u2013 notes \U0001F600");
    // The person's template keeps its own bytes; only our title is made ASCII.
    put("~header.php", "\xc3\xa9 {rsstitle}<!--rssicon--><!--/rssicon-->");
    put("~footer.php", "<footer>one</footer>");
    PageHeader(context).GenHeader();
    // The template's two bytes for its accented letter are kept, while the same letter in the
    // title becomes &#233;. The dash U+2013 is 8211 in decimal and the emoji U+1F600 is 128512,
    // one reference for both its surrogates.
    EXPECT_EQ(get("header.htm"),
              QByteArray("\xc3\xa9 Caf&#233; &#8211; notes &#128512;<!--rssicon-->") +
                  PageHeader::feedIconBlock().toLatin1() + "<!--/rssicon-->");
    EXPECT_EQ(get("footer.htm"), "<footer>one</footer>");
    EXPECT_EQ(uploads.lines(), QStringList({"header.htm", "footer.htm"}));

    put("~footer.php", "<footer>two</footer>");
    PageHeader(context).GenHeader();
    EXPECT_EQ(get("footer.htm"), "<footer>two</footer>");
    // The second run replaces the footer's content but adds no second upload line for either file.
    EXPECT_EQ(uploads.size(), 2);
}

TEST_F(PageHeaderTest, MissingFooterTemplateIsAnErrorNamingIt) {
    put("~header.php", "{rsstitle}");
    try {
        PageHeader(context).GenHeader();
        FAIL() << "the footer cannot be copied";
    } catch (const FileError& e) {
        EXPECT_EQ(e.file(), path("~footer.php"));
    }
    // The header is written before the footer is copied, so it is already there when the error is
    // thrown.
    EXPECT_EQ(get("header.php"), "Notes");
}

} // namespace
} // namespace inkwick
