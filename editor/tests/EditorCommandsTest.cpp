// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditorCommands.h"

#include "testsupport/MemoryEntryBox.h"
#include "testsupport/ScriptedUi.h"

#include <tarrow/Tarrow.h>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace inkwick;

namespace {

// Runs the editor commands on an entry held in memory, with a scripted Ui that gives the queued
// answers and records prompts, opened addresses and window calls. A test builds a Fixture with a
// text and a selection, queues the answers a command will ask for, calls the command, and then
// reads the entry and the Ui. Answers must be queued before the call, since a prompt without one
// counts as cancelled. The commands object is declared last because members are built in order and
// it takes the three above it.
struct Fixture {
    explicit Fixture(const QString& text, int start = 0, int length = 0) : entry(text) {
        entry.select(start, length);
    }
    test::MemoryEntryBox entry;
    test::ScriptedUi ui;
    tarrow::Tarrow tarrow;
    EditorCommands commands{entry, ui, tarrow};
};

struct WrapCase {
    // Ends the test's name in GoogleTest, so it must be unique and free of spaces and punctuation.
    const char* name;
    QString text;
    int start;
    int length;
    // A pointer to the member function lets one test body run every command in the table.
    void (EditorCommands::*command)();
    QString expected;
    // For a wrapping command the caret ends before the closing tag; for a character command, right
    // behind the entity written.
    int caret;
};

class Wrapping : public testing::TestWithParam<WrapCase> {};

TEST_P(Wrapping, WrapsOrReplacesTheSelectionAndPlacesTheCaret) {
    const WrapCase& c = GetParam();
    Fixture f(c.text, c.start, c.length);
    (f.commands.*c.command)();
    EXPECT_EQ(f.entry.text(), c.expected);
    EXPECT_EQ(f.entry.selStart(), c.caret);
    EXPECT_EQ(f.entry.selLength(), 0);
    EXPECT_EQ(f.entry.focusCount, 1);
}

const QString Q = QStringLiteral("\"");

// Bold on "word " at 2 leaves the trailing space outside the tags, so the caret is at 2 + 3 + 4 =
// 9. A selection of one space is wrapped as it is. The character commands replace the selected
// "XY": "&amp;" written at 1 puts the caret at 6.
INSTANTIATE_TEST_SUITE_P(
    Commands, Wrapping,
    testing::Values(
        WrapCase{"BoldNoSelection", "ab cd", 2, 0, &EditorCommands::cmdBold, "ab<b></b> cd", 5},
        WrapCase{"BoldWordWithTrailingSpace", "a word here", 2, 5, &EditorCommands::cmdBold,
                 "a <b>word</b> here", 9},
        WrapCase{"BoldTwoSpacesWrapsOne", "x  y", 1, 2, &EditorCommands::cmdBold, "x<b> </b> y", 5},
        WrapCase{"BoldOneSpaceStays", "x y", 1, 1, &EditorCommands::cmdBold, "x<b> </b>y", 5},
        WrapCase{"Italic", "t", 0, 1, &EditorCommands::cmdItalic, "<i>t</i>", 4},
        WrapCase{"Underline", "t", 0, 1, &EditorCommands::cmdUnderline, "<u>t</u>", 4},
        WrapCase{"Left", "t", 0, 1, &EditorCommands::cmdLeft, "<p>t</p>", 4},
        WrapCase{"Centre", "para", 0, 4, &EditorCommands::cmdCentre,
                 "<p align=" + Q + "center" + Q + ">para</p>", 22},
        WrapCase{"Right", "t", 0, 1, &EditorCommands::cmdRight,
                 "<p align=" + Q + "right" + Q + ">t</p>", 18},
        WrapCase{"Sub", "t", 0, 1, &EditorCommands::cmdSub, "<sub>t</sub>", 6},
        WrapCase{"Sup", "t", 0, 1, &EditorCommands::cmdSup, "<sup>t</sup>", 6},
        WrapCase{"Amp", "aXYb", 1, 2, &EditorCommands::cmdAmp, "a&amp;b", 6},
        WrapCase{"Pound", "aXYb", 1, 2, &EditorCommands::cmdPound, "a&pound;b", 8},
        WrapCase{"LeftAngle", "aXYb", 1, 2, &EditorCommands::cmdLeftAngle, "a&lt;b", 5},
        WrapCase{"RightAngle", "aXYb", 1, 2, &EditorCommands::cmdRightAngle, "a&gt;b", 5},
        WrapCase{"Quote", "aXYb", 1, 2, &EditorCommands::cmdQuote, "a&quot;b", 7},
        WrapCase{"Copy", "ab", 1, 0, &EditorCommands::cmdCopy, "a&copy;b", 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorCommands, TitleEscapesTheAnswerAndEndsWithTwoBreaks) {
    Fixture f("intro", 5);
    f.ui.promptAnswers.push_back("Tom & \"Jerry\"");
    f.commands.cmdTitleh4();
    ASSERT_EQ(f.ui.prompts.size(), 1);
    EXPECT_EQ(f.ui.prompts[0].title, "New Blog Entry Section");
    EXPECT_EQ(f.ui.prompts[0].text, "Enter a subtitle for this blog entry:");
    EXPECT_EQ(f.ui.mainWindowShown, 1);
    EXPECT_EQ(f.entry.text(), "intro<h4>Tom &amp; &quot;Jerry&quot;</h4>\r\n\r\n");
    EXPECT_EQ(f.entry.selStart(), f.entry.text().size());
    EXPECT_EQ(f.entry.focusCount, 1);
}

TEST(EditorCommands, SubtitleOffersAndReplacesTheSelection) {
    Fixture f("a Part two b", 2, 8);
    // The answer has two spaces where the selection has one, so the result shows which of them was
    // written.
    f.ui.promptAnswers.push_back("Part  two");
    f.commands.cmdTitleh5();
    ASSERT_EQ(f.ui.prompts.size(), 1);
    EXPECT_EQ(f.ui.prompts[0].title, "New Blog Entry Subsection");
    EXPECT_EQ(f.ui.prompts[0].text, "Enter an h5 subtitle:");
    EXPECT_EQ(f.ui.prompts[0].defaultText, "Part two");
    // The first space of the pair becomes "&nbsp;", since HTML would show two plain spaces as one.
    // The space behind the old selection stays, after the two breaks.
    EXPECT_EQ(f.entry.text(), "a <h5>Part&nbsp; two</h5>\r\n\r\n b");
}

TEST(EditorCommands, EmptyOrCancelledAnswersChangeNothing) {
    Fixture f("keep this", 5, 4);
    f.commands.cmdTitleh4(); // cancelled
    // An answer left empty must act like a cancelled prompt: no empty heading is written.
    f.ui.promptAnswers.push_back("");
    f.commands.cmdTitleh5();
    f.commands.cmdAnchor(); // cancelled
    EXPECT_EQ(f.entry.text(), "keep this");
    EXPECT_EQ(f.entry.selStart(), 5);
    EXPECT_EQ(f.entry.selLength(), 4);
    // A command that writes nothing leaves the focus alone too.
    EXPECT_EQ(f.entry.focusCount, 0);
}

TEST(EditorCommands, LinkWritesTheAddressAsAnAttributeValue) {
    Fixture f("see here", 4, 4);
    f.ui.promptAnswers.push_back("http://x/?a=\"b\"&c");
    f.commands.cmdAnchor();
    ASSERT_EQ(f.ui.prompts.size(), 1);
    EXPECT_EQ(f.ui.prompts[0].title, "Insert Link");
    EXPECT_EQ(f.ui.prompts[0].text, "Enter the URL for this link");
    EXPECT_EQ(f.ui.prompts[0].defaultText, "");
    // Quotes in the address are escaped, or the first one would end the href value early.
    const QString opening = "<a href=\"http://x/?a=&quot;b&quot;&amp;c\" target=\"_blank\">";
    EXPECT_EQ(f.entry.text(), "see " + opening + "here</a>");
    // 4 for "see ", then the opening tag, then 4 for "here": the caret stands before the closing
    // tag.
    EXPECT_EQ(f.entry.selStart(), 4 + opening.size() + 4);
}

TEST(EditorCommands, SelectAll) {
    Fixture empty("");
    empty.commands.SelectAll();
    EXPECT_EQ(empty.entry.selStart(), 0);
    EXPECT_EQ(empty.entry.selLength(), 0);
    EXPECT_EQ(empty.entry.focusCount, 1);

    Fixture two("one\r\ntwo", 2);
    two.commands.SelectAll();
    EXPECT_EQ(two.entry.selStart(), 0);
    EXPECT_EQ(two.entry.selText(), "one\r\ntwo");
}

TEST(EditorCommands, SearchItemFollowsTheSelection) {
    struct Case {
        QString selected;
        GoogleItem expected;
    };
    // The fish case shows the order of steps: trim the ends, turn the break into one space, double
    // the ampersand, which a menu would otherwise take as a shortcut mark, and cut to 15
    // characters, giving "fish && chips s". Blank selections keep the plain caption and a disabled
    // item.
    const Case cases[] = {
        {"", {"Search &Google...", false}},
        {"   ", {"Search &Google...", false}},
        {"\r\n", {"Search &Google...", false}},
        {" fish & chips\r\nshop ", {"Search &Google for 'fish && chips s'...", true}},
        {"abcdefghijklmnopq", {"Search &Google for 'abcdefghijklmno'...", true}},
        // The cut comes after doubling, so it may split a doubled ampersand.
        {"abcdefghijklmn&x", {"Search &Google for 'abcdefghijklmn&'...", true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorCommands::googleItemFor(c.selected), c.expected)
            << c.selected.toStdString();

    Fixture f("pick me", 0, 4);
    EXPECT_EQ(f.commands.SetGoogle().caption, "Search &Google for 'pick'...");
}

TEST(EditorCommands, SearchAddressEscapesEveryByte) {
    const QString start = "https://www.google.com/search?q=";
    const QString end = "&client=inkwick";
    EXPECT_EQ(EditorCommands::searchAddress("ab"), start + "%61%62" + end);
    // Blanks at the ends are dropped, a tab inside is kept as %09, and the CR LF pair becomes a
    // single %20.
    EXPECT_EQ(EditorCommands::searchAddress(" a\tb\r\nc "), start + "%61%09%62%20%63" + end);
    // The escapes are made from UTF-8 bytes, so the one letter gives %C3%A9. The ampersand becomes
    // %26 and can't start a new query parameter.
    EXPECT_EQ(EditorCommands::searchAddress(QString::fromUtf8("\xC3\xA9&")),
              start + "%C3%A9%26" + end);
}

TEST(EditorCommands, WebSearchOpensTheAddressOnlyForAText) {
    // The first 6 characters are spaces and a break, so there is nothing to search for. The
    // seventh is the "x", sent as %78.
    Fixture f("  \r\n  x", 0, 6);
    f.commands.mnuToolsGoogle();
    EXPECT_TRUE(f.ui.openedAddresses.isEmpty());
    f.entry.select(0, 7);
    f.commands.mnuToolsGoogle();
    EXPECT_EQ(f.ui.openedAddresses,
              QStringList{"https://www.google.com/search?q=%78&client=inkwick"});
}

} // namespace
