// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/PreviewPage.h"

#include "PagesFixture.h"

#include <QUrl>

namespace inkwick {
namespace {

// Checks the preview page, first as text and then as the file temp.htm. The text joins the
// session's dates, a style sheet link and the entry, which goes in unrepaired even when its markup
// is broken. Writing turns characters beyond ASCII into numeric references. Neither writing nor
// removing the page adds to the upload list.
class PreviewPageTest : public test::PagesFixture {};

TEST_F(PreviewPageTest, PageHoldsTheDateTheStyleSheetAndTheEntryAsItIs) {
    // The space and the "#" must be escaped as %20 and %23; a bare "#" would end the path and
    // start a fragment.
    values.css = "/home/writer/my styles/blog#2.css";
    const QString entry = "<h4>Sub</h4>\r\n<p>Broken <b tag</p>";
    EXPECT_EQ(PreviewPage(context).text(entry),
              "<!DOCTYPE html>\r\n"
              "<html><head>\r\n"
              "<meta charset=\"utf-8\">\r\n"
              "<title>December 2026 - Blog</title>\r\n"
              "<link rel=\"stylesheet\" type=\"text/css\" "
              "href=\"file:///home/writer/my%20styles/blog%232.css\">\r\n"
              "</head>\r\n"
              "<body>\r\n"
              "<h3>Thursday 17<sup>th</sup> December 2026</h3>\r\n"
              "<h4>Sub</h4>\r\n<p>Broken <b tag</p>\r\n"
              "</body></html>");

    // Without a preview style sheet the page uses the blog folder's, as the published pages do.
    for (const QString& none : {QString(), QStringLiteral("  ")}) {
        // A setting of blanks only counts as no style sheet, like an empty one.
        values.css = none;
        const QString empty = PreviewPage(context).text(QString());
        EXPECT_TRUE(empty.contains(
            "href=\"" +
            QUrl::fromLocalFile(values.blog + "/blog.css").toString(QUrl::FullyEncoded) + "\">"))
            << empty.toStdString();
        // An empty entry still gets its own line end, hence the blank line.
        EXPECT_TRUE(empty.endsWith("</h3>\r\n\r\n</body></html>"));
    }
    // A full web address is used as it stands, not turned into a file address.
    values.css = "https://example.org/a.css";
    EXPECT_TRUE(
        PreviewPage(context).text(QString()).contains("href=\"https://example.org/a.css\""));
}

TEST_F(PreviewPageTest, WrittenAsAsciiAndRemovedWithoutListingAnything) {
    session.blogmonthfull = QString::fromUtf8("d\u00e9cembre 2026");
    PreviewPage page(context);
    page.write(QString::fromUtf8("\u00e9 \u201cquoted\u201d \u2013 \U0001F600"));
    const QByteArray bytes = get("temp.htm");
    EXPECT_TRUE(bytes.contains("<title>d&#233;cembre 2026 - Blog</title>"));
    EXPECT_TRUE(bytes.contains("&#233; &#8220;quoted&#8221; &#8211; &#128512;\r\n"));
    // A set top bit marks a byte above 0x7F, so none may have it.
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }));

    page.remove();
    EXPECT_FALSE(exists("temp.htm"));
    // Removing a page that is not there must pass without an exception.
    page.remove(); // already gone
    EXPECT_TRUE(uploads.lines().isEmpty());
}

} // namespace
} // namespace inkwick
