// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/PageHeader.h"

#include "PagesFixture.h"
#include "core/FileError.h"
#include "publish/MonthNavigation.h"

namespace inkwick {
namespace {

// Checks how the header template becomes the blog's header page. headerText() fills in the title,
// the feed icon block between its markers and the links to the front page; GenHeader() does this
// for ~header.php, copies ~footer.php, and lists both results for upload. The tests change the
// fixture's shared values and then build a new PageHeader for each call. Where the form of the
// icon block matters, blog.css and header.php must be in the folder first, because the choice
// depends on them.
class PageHeaderTest : public test::PagesFixture {};

TEST_F(PageHeaderTest, FillsTheTitleAndTheIconBlockBetweenItsMarkers) {
    const QString icon = PageHeader::feedIconBlock();
    struct Case {
        const char* name;
        bool show;
        QString header;
        QString expected;
    };
    // The text between the markers is replaced only when the opening marker comes before a closing
    // one; otherwise just the title is filled in. With the icon off, "old" goes but both markers
    // stay.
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
    // The cases above take their expected block from feedIconBlock() itself, so this literal is
    // what pins its HTML.
    EXPECT_EQ(icon, R"(<p class="feed-link"><a href="rss.xml"><img src="rss.png" alt="Subscribe">)"
                    R"( Subscribe</a></p>)");
}

TEST_F(PageHeaderTest, TheIconBlockKeepsTheFormTheBlogsStyleSheetWasWrittenFor) {
    const QString aligned = PageHeader::feedIconBlock(PageHeader::IconForm::Aligned);
    const QString classed = PageHeader::feedIconBlock(PageHeader::IconForm::Class);
    EXPECT_EQ(aligned, R"(<p align="right"><a href="rss.xml"><img src="rss.png" alt="Subscribe">)"
                       R"( Subscribe</a></p>)");
    // Each of the first two sheets has a rule for one form only: p[align] matches the aligned
    // paragraph, .feed-link the classed one. The third has a rule for neither.
    const QByteArray oldCss = ".site-header p[align] {\r\n  font-size: 0.9rem;\r\n}\r\n";
    const QByteArray newCss = ".site-header .feed-link {\r\n  text-align: right;\r\n}\r\n";
    const QByteArray ownCss = "body { margin: 0 }\r\n";
    const auto header = [](const QString& block) {
        return "<h1>{rsstitle}</h1>\r\n<!--rssicon-->" + block + "<!--/rssicon-->\r\n";
    };
    struct Case {
        const char* name;
        QByteArray css;
        QString headerTemplate;
        QByteArray lastHeader; // header.php as it stands, empty for none
        QString expected;
    };
    // The order of preference: a sheet that styles just one form decides; if it styles both or
    // neither, the template's block counts; if that is empty, the last header's; and with no hint
    // at all, the classed form. So a classed template gives the aligned block with oldCss, but the
    // classed one with oldCss + newCss.
    const Case cases[] = {
        {"a blog begun with the first templates", oldCss, header(aligned),
         header(aligned).toLatin1(), aligned},
        {"a blog begun with the present ones", newCss, header(classed), {}, classed},
        {"the style sheet decides over a template copied in afresh", oldCss, header(classed),
         header(aligned).toLatin1(), aligned},
        {"and over a template kept from before it was replaced",
         newCss,
         header(aligned),
         {},
         classed},
        {"a style sheet of the writer's own: the template's block",
         ownCss,
         header(aligned),
         {},
         aligned},
        {"an empty block in the template: the last header's", ownCss, header(""),
         header(aligned).toLatin1(), aligned},
        {"a style sheet that styles both: the template's block", oldCss + newCss, header(classed),
         header(aligned).toLatin1(), classed},
        {"nothing that tells", {}, header(""), {}, classed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written in every case, even when empty, so that nothing from the case
        // before can sway the choice.
        put("blog.css", c.css);
        put("header.php", c.lastHeader);
        EXPECT_EQ(PageHeader(context).headerText(c.headerTemplate),
                  "<h1>Notes</h1>\r\n<!--rssicon-->" + c.expected + "<!--/rssicon-->\r\n");
    }
}

TEST_F(PageHeaderTest, FrontPageLinksNameTheIndexPageWhereHostsServeOnlyIndexHtml) {
    // The first three links mean the folder itself, in different quotes, spacing and letter case.
    // The last three also begin with a dot but lead elsewhere, so they must come through
    // unchanged.
    const QString headerTemplate =
        R"(<a href=".">{rsstitle}</a> <a href='./'>home</a> <a HREF = ".">x</a> )"
        R"(<a href="..">up</a> <a href=".x">x</a> <a href="./2026_11.htm">November</a>)";
    struct Case {
        const char* ext;
        const char* indx;
        const char* front;
    };
    // "." stays for PHP in either letter case, whatever the index page is called, and for exactly
    // index.html. Other names are written out, index.HTML among them, as the upper-case extension
    // does not count as html.
    const Case cases[] = {
        {"php", "index", "."},           {"php", "journal", "."},
        {"PHP", "journal", "."},         {"html", "index", "."},
        {"htm", "index", "index.htm"},   {"htm", "journal", "journal.htm"},
        {"HTML", "index", "index.HTML"}, {"html", "home", "home.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.indx) + "." + c.ext);
        values.ext = c.ext;
        values.indx = c.indx;
        const QString front = c.front;
        // In the PHP form the template's links stay as they are.
        const QString home = front == "." ? "./" : front;
        EXPECT_EQ(PageHeader(context).headerText(headerTemplate),
                  QString(R"(<a href="%1">Notes</a> <a href='%2'>home</a> <a HREF = "%1">x</a> )"
                          R"(<a href="..">up</a> <a href=".x">x</a> )"
                          R"(<a href="./2026_11.htm">November</a>)")
                      .arg(front, home));
        // The navigation has to arrive at the same front page address as the header, or the title
        // and "Current Month" would lead to different places.
        session.blogmonth = "2026_12";
        EXPECT_TRUE(MonthNavigation(context)
                        .text({"2026_11." + values.ext, "2026_12." + values.ext})
                        .startsWith("<h4>2026</h4>\r\n<p><a href=\"" + front +
                                    "\">Current Month</a></p>\r\n"));
    }
}

TEST_F(PageHeaderTest, WritesHeaderAndFooterWithTheExtensionAndListsThem) {
    values.ext = "htm";
    // The last character takes two UTF-16 units in a QString, yet it must come out as the single
    // reference &#128512; and not as one for each half.
    values.rsstitle = QString::fromUtf8("Caf\u00e9 \u2013 notes \U0001F600");
    // The person's template keeps its own bytes; only our title is made ASCII.
    put("~header.php", "\xc3\xa9 {rsstitle}<!--rssicon--><!--/rssicon-->");
    // The templates keep their .php names although ext is "htm"; only the pages made from them
    // take the blog's extension.
    put("~footer.php", "<footer>one</footer>");
    PageHeader(context).GenHeader();
    EXPECT_EQ(get("header.htm"),
              QByteArray("\xc3\xa9 Caf&#233; &#8211; notes &#128512;<!--rssicon-->") +
                  PageHeader::feedIconBlock().toLatin1() + "<!--/rssicon-->");
    EXPECT_EQ(get("footer.htm"), "<footer>one</footer>");
    EXPECT_EQ(uploads.lines(), QStringList({"header.htm", "footer.htm"}));

    // A second run must replace the footer that is already there, while the upload list stays at
    // two names because neither is added again.
    put("~footer.php", "<footer>two</footer>");
    PageHeader(context).GenHeader();
    EXPECT_EQ(get("footer.htm"), "<footer>two</footer>");
    EXPECT_EQ(uploads.size(), 2);
}

TEST_F(PageHeaderTest, MissingFooterTemplateIsAnErrorNamingIt) {
    put("~header.php", "{rsstitle}");
    try {
        PageHeader(context).GenHeader();
        FAIL() << "the footer cannot be copied";
    } catch (const FileError& e) {
        // The error carries the full path of the template that could not be read, not the name of
        // the page to be written.
        EXPECT_EQ(e.file(), path("~footer.php"));
    }
    // The header is written before the footer is copied, so it is there even though the call
    // failed.
    EXPECT_EQ(get("header.php"), "Notes");
}

} // namespace
} // namespace inkwick
