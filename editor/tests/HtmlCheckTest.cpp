// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/HtmlCheck.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace inkwick::test {
namespace {

// Checks that the HTML checker finds the markup slips in a text, repairs them and words them as a
// list for the writer. Findings are flattened into short strings of line, fault and marked
// characters, so a table row can state them beside the typed text and its repaired form. The table
// test sends each text through findings and fixed, then sends the repaired text through findings
// again, which must come back empty. A second test covers the wording of the list and its length
// limit.
const char* faultName(HtmlFault fault) {
    switch (fault) {
    case HtmlFault::BareLessThan:
        return "less";
    case HtmlFault::BareAmpersand:
        return "amp";
    case HtmlFault::LeftOpen:
        return "open";
    case HtmlFault::StrayClosing:
        return "stray";
    case HtmlFault::BareQuote:
        return "quote";
    }
    // Reached only by a value outside the enumerators. With no default label in the switch,
    // compilers can warn when a new fault has no name here.
    return "?";
}

// "2 open <i>": the line, the fault and the characters it marks.
QStringList described(const QString& text) {
    QStringList out;
    // The marked characters are cut from the text by start and length, so a wrong position shows
    // up as wrong characters. Name and characters go into one arg call, which keeps a "%1" within
    // the marked text from being taken for a placeholder.
    for (const HtmlFinding& f : HtmlCheck::findings(text))
        out << QStringLiteral("%1 %2 %3")
                   .arg(f.line)
                   .arg(QLatin1String(faultName(f.fault)), text.mid(f.start, f.length));
    return out;
}

// The expected findings stand in the order of their positions in the text, also for an element
// whose missing end shows only later.
struct Typed {
    const char* name;
    const char* text;
    QStringList expected;
    const char* fixed; // nullptr: as typed
};

TEST(HtmlCheck, FindsAndMendsWhatTheWriterTyped) {
    // Findings and repairs can run in opposite orders: "<em>a <b class=x>b" reports <em> first,
    // yet the repair appends </b> before </em>. An element left open inside a parent is closed in
    // front of the parent's closing tag, so "<div><b>x</div>" gets its </b> before </div>. Rows
    // with no findings guard against false alarms, such as <p> and <li> without closing tags, or
    // "<" and "&" inside scripts and comments.
    const Typed cases[] = {
        {"a spaced less-than",
         "3 < 4 and 5 <= 6",
         {"1 less <", "1 less <"},
         "3 &lt; 4 and 5 &lt;= 6"},
        {"a less-than before a letter",
         "if x<y then <b>so</b>",
         {"1 less <"},
         "if x&lt;y then <b>so</b>"},
        {"a less-than before a letter runs on to a tag",
         "x<y z=\"1\"> <i>a</i>",
         {"1 less <"},
         "x&lt;y z=\"1\"> <i>a</i>"},
        {"an element left open at the end", "a <i>word", {"1 open <i>"}, "a <i>word</i>"},
        {"elements left open close innermost first",
         "<em>a <b class=x>b",
         {"1 open <em>", "1 open <b class=x>"},
         "<em>a <b class=x>b</b></em>"},
        {"an element left open inside its parent",
         "<div><b>x</div>",
         {"1 open <b>"},
         "<div><b>x</b></div>"},
        {"bare ampersands, and the references beside them",
         "Tom & Jerry &amp; AT&T &#233; &#x41; &nbsp;",
         {"1 amp &", "1 amp &"},
         "Tom &amp; Jerry &amp; AT&amp;T &#233; &#x41; &nbsp;"},
        {"an ampersand in an address",
         "<a href=\"p.php?a=1&b=2\">x</a>",
         {"1 amp &"},
         "<a href=\"p.php?a=1&amp;b=2\">x</a>"},
        {"a closing tag with no opening one",
         "<p>one</b> two</p>",
         {"1 stray </b>"},
         "<p>one two</p>"},
        {"a closing tag of an element already closed",
         "<i>a</i></i>",
         {"1 stray </i>"},
         "<i>a</i>"},
        {"quotes inside a quoted value",
         "<a title=\"say \"hi\"\" href=\"x.htm\">x</a>",
         {"1 quote \"", "1 quote \""},
         "<a title=\"say &quot;hi&quot;\" href=\"x.htm\">x</a>"},
        {"a quote inside a value before the end of the tag",
         "<img alt=\"a \"b\" c\">",
         {"1 quote \"", "1 quote \""},
         "<img alt=\"a &quot;b&quot; c\">"},
        {"lines count, and positions count CR LF as two",
         "one\r\n<b>two\r\nthree & four",
         {"2 open <b>", "3 amp &"},
         "one\r\n<b>two\r\nthree &amp; four</b>"},
        {"what HTML allows is no fault",
         "<p>para<br>line<img src=\"a.jpg\" alt=\"\"><ul><li>one<li>two</ul>"
         "<table><tr><td>a<td>b</table><!-- a < b & c --><br/>",
         {},
         nullptr},
        {"script and style are read as the browser reads them",
         "<script>if (a<b && c) x('</p>');</script><style>a > b { }</style>",
         {},
         nullptr},
        {"names of other vocabularies inside svg",
         "<svg><path d=\"M0 0\"/><g></g></svg>",
         {},
         nullptr},
        {"a tag across lines",
         "<a\r\nhref=\"x.htm\">x</a> & y",
         {"2 amp &"},
         "<a\r\nhref=\"x.htm\">x</a> &amp; y"},
        {"a comment across lines hides its text", "<!-- <b>\r\n & -->", {}, nullptr},
        {"upper-case names", "<B>x</b><P>y", {}, nullptr},
    };
    for (const Typed& c : cases) {
        // Names the row in a failure message, as all rows share the same checks.
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(described(text), c.expected);
        const QString fixed = HtmlCheck::fixed(text);
        // A row without a repaired form requires the text back unchanged, character for character,
        // including its CR LF line ends.
        EXPECT_EQ(fixed, c.fixed ? QString::fromUtf8(c.fixed) : text);
        // A repair must leave nothing to report: an "&amp;" it wrote, for example, must not count
        // as a bare ampersand the next time.
        EXPECT_EQ(described(fixed), QStringList()) << qPrintable(fixed);
    }
}

TEST(HtmlCheck, ListsFindingsWithTheirLinesAndFixes) {
    // The </u> does not close the open <i>, so both are reported. The <i> comes before the "&" on
    // the same line because it starts earlier.
    const QString text = QStringLiteral("a < b\r\n<i>x & y\r\n</u>");
    // Entries are joined by CR LF, with none behind the last one.
    EXPECT_EQ(HtmlCheck::listed(HtmlCheck::findings(text)),
              QStringLiteral("Line 1: \"<\" starts no tag - write it as &lt;.\r\n"
                             "Line 2: <i> is never closed - close it with </i>.\r\n"
                             "Line 2: \"&\" starts no character reference - write it as &amp;.\r\n"
                             "Line 3: </u> closes no element that is open - remove it."));
    QString many;
    // Each round adds a line with one bare "<", which makes 20 findings.
    for (int i = 0; i < 20; ++i)
        many += QStringLiteral("%1 < %2\r\n").arg(i).arg(i + 1);
    const QStringList lines =
        HtmlCheck::listed(HtmlCheck::findings(many), 12).split(QStringLiteral("\r\n"));
    // The limit of 12 counts findings, and the closing line comes on top: 12 + 1 = 13 lines, with
    // 20 - 12 = 8 left over.
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines.last(), QStringLiteral("... and 8 more."));
}

} // namespace
} // namespace inkwick::test
