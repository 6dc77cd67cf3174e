// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/HtmlHighlighter.h"

#include "HighlightLegend.h"

#include <QCoreApplication>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace inkwick::test {
namespace {

struct Snippet {
    const char* name;
    const char* text; // lines joined by \n
    // One legend character per character of each line: . text, t tag, n attribute name,
    // v attribute value, r reference, c comment, d CDATA, s script or style content; lines
    // joined by \n.
    const char* parts;
};

// The part of the document at every position, for a table of snippets.
TEST(HtmlHighlighter, ColoursEveryPartOfASnippet) {
    const Snippet snippets[] = {
        {"a tag with attributes", R"(<a href="x.htm" title='y'>link</a>)",
         "tt.nnnntvvvvvvv.nnnnntvvvt....tttt"},
        {"unquoted values and an empty element", "<br/><img src=a/b.png alt = x>",
         "ttttttttt.nnntvvvvvvv.nnn.t.vt"},
        {"a declaration", "<!DOCTYPE html>", "ttttttttt.nnnnt"},
        {"references", "a &amp; &#233;&#x41; &bogus &; b", "..rrrrr.rrrrrrrrrrrr............"},
        {"a comment across lines", "x <!-- one\ntwo --> y", "..cccccccc\nccccccc.."},
        {"a quoted value across lines", "<b class=\"a\nb\">text", "tt.nnnnntvv\nvvt...."},
        {"an unclosed tag runs on to the next tag", "<p title=x more\n<i>x</i> <b <u>y",
         "tt.nnnnntv.nnnn\nttt.tttt.tt.ttt."},
        {"a < in text", "a < b <3 <= c </ d", ".................."},
        {"a comment and a tag on one line", "<!--x--><b>", "ccccccccttt"},
        {"a CDATA section across lines", "x <![CDATA[a<b> &amp;\nc]]> <b>",
         "..ddddddddddddddddddd\ndddd.ttt"},
        {"a script holds no tags", "<script>if (a<b && c) x = \"<i>\";</script><b>",
         "ttttttttsssssssssssssssssssssssstttttttttttt"},
        {"a style sheet across lines, its end tag in any case",
         "<style type=\"css\">\np < q { }\n</STYLE> <!--c-->",
         "tttttt.nnnntvvvvvt\nsssssssss\ntttttttt.cccccccc"},
        {"a script with a source and one that ends at once",
         "<script src=a.js></script>x <script/>a<b>", "ttttttt.nnntvvvvtttttttttt..ttttttttt.ttt"},
        {"a longer name ends no script", "<script>a</scripts>b</script>",
         "ttttttttssssssssssssttttttttt"},
    };
    for (const Snippet& s : snippets) {
        Highlighted h(QString::fromUtf8(s.text));
        EXPECT_EQ(h.legend(), QString::fromUtf8(s.parts)) << s.name;
    }
}

// A saved entry of some hundred kilobytes is coloured in the background from the top; the
// result is the same as colouring line by line, also across a comment that spans slices and
// with typing in between.
TEST(HtmlHighlighter, ALargeTextIsColouredInTheBackgroundWithTheSameResult) {
    QStringList lines;
    for (int i = 0; i < 6000; ++i)
        lines << QStringLiteral("<p class=\"x\">line %1 &amp; more</p>").arg(i);
    lines[1000] = QStringLiteral("open <!-- a comment");
    lines[2500] = QStringLiteral("closed --> <b>");
    const QString text = lines.join(u'\n');
    ASSERT_GT(text.size(), HtmlHighlighter::LargeChange);

    Highlighted whole(QString(), true);
    whole.document.setPlainText(text);
    EXPECT_TRUE(whole.highlighter.hasPending());
    // Typing near the end while the background has not got there.
    QTextCursor typing(&whole.document);
    typing.setPosition(whole.document.findBlockByNumber(5000).position());
    typing.insertText(QStringLiteral("<i>"));
    whole.settle();
    EXPECT_FALSE(whole.highlighter.hasPending());

    lines[5000].prepend(QStringLiteral("<i>"));
    for (int n : {0, 999, 1000, 1700, 2500, 2501, 4999, 5000, 5999}) {
        const QTextBlock block = whole.document.findBlockByNumber(n);
        EXPECT_EQ(whole.legendOf(block), Highlighted::legendOfLine(lines, n)) << "line " << n;
    }
}

double luminance(const QColor& c) {
    const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double x = luminance(a);
    const double y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The colours follow the person's text and background colours and read on light and dark
// backgrounds alike: every part stands out from the background as well as body text must,
// comments and the underline a little less, and no two parts look the same.
TEST(HtmlHighlighter, ColoursReadOnLightAndDarkBackgrounds) {
    const std::pair<QColor, QColor> looks[] = {
        {Qt::black, Qt::white},
        {QColor("#333333"), QColor("#fdf6e3")},
        {Qt::white, Qt::black},
        {QColor("#d4d4d4"), QColor("#1e1e1e")},
        {QColor("#eeeeee"), QColor("#002b36")},
        {QColor("#ffff80"), QColor("#000080")},
    };
    for (const auto& [text, background] : looks) {
        SCOPED_TRACE(text.name().toStdString() + " on " + background.name().toStdString());
        const HtmlHighlighter::Colours c = HtmlHighlighter::coloursFor(text, background);
        for (int i = 0; i < HtmlPartCount; ++i) {
            const double wanted = i == static_cast<int>(HtmlPart::Comment) ? 3.0 : 4.5;
            EXPECT_GE(contrast(c.parts[i], background), wanted) << "part " << i;
            for (int j = 0; j < i; ++j)
                EXPECT_NE(c.parts[i], c.parts[j]) << i << " and " << j;
        }
        EXPECT_GE(contrast(c.misspelt, background), 3.0);
    }
    // On a dark background the tags are lighter than on a light one.
    EXPECT_GT(HtmlHighlighter::coloursFor(Qt::white, Qt::black).parts[0].lightnessF(),
              HtmlHighlighter::coloursFor(Qt::black, Qt::white).parts[0].lightnessF());
}

TEST(HtmlHighlighter, ColouringTurnedOffLeavesThePlainText) {
    Highlighted h(QStringLiteral("<b>x</b> &amp;"));
    ASSERT_EQ(h.legend(), "ttt.tttt.rrrrr");
    h.highlighter.setColouring(false);
    h.settle();
    EXPECT_EQ(h.legend(), "..............");
    h.highlighter.setColouring(true);
    h.settle();
    EXPECT_EQ(h.legend(), "ttt.tttt.rrrrr");
}

} // namespace
} // namespace inkwick::test
