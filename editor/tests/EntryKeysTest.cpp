// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EntryKeys.h"
#include "editor/EntryKeyboard.h"

#include "testsupport/MemoryEntryBox.h"
#include "testsupport/ScriptedUi.h"

#include <tarrow/Tarrow.h>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace inkwick;
using namespace inkwick::keys;

namespace {

TEST(EntryKeys, EveryShortcutNamesItsCommandOnlyWithCtrlAlone) {
    // Letters and digits stand for themselves as upper-case character codes. The numbers are key
    // codes: 115 and 116 for F4 and F5, 188 for the comma.
    const std::pair<int, EditorCommand> table[] = {
        {115, EditorCommand::Titleh4},
        {116, EditorCommand::Titleh5},
        {'D', EditorCommand::LeftAngle},
        {'G', EditorCommand::RightAngle},
        {'Q', EditorCommand::Quote},
        {'1', EditorCommand::Amp},
        {'W', EditorCommand::Copy},
        {'2', EditorCommand::Pound},
        {'B', EditorCommand::Bold},
        {'I', EditorCommand::Italic},
        {'U', EditorCommand::Underline},
        {'L', EditorCommand::Left},
        {'E', EditorCommand::Centre},
        {'R', EditorCommand::Right},
        {'3', EditorCommand::Sub},
        {'4', EditorCommand::Sup},
        {'T', EditorCommand::Table},
        {'K', EditorCommand::Anchor},
        {'F', EditorCommand::FindReplace},
        {'J', EditorCommand::PictureFromFile},
        {188, EditorCommand::PictureFromClipboard},
    };
    for (const auto& [code, command] : table) {
        EXPECT_EQ(shortcutFor(code, Ctrl), command) << code;
        // The modifiers must equal Ctrl exactly. A test for the Ctrl bit alone would also let
        // Ctrl+Shift and Ctrl+Alt through.
        for (int other : {0, Shift, Alt, Ctrl | Shift, Ctrl | Alt})
            EXPECT_EQ(shortcutFor(code, other), EditorCommand::None) << code << " " << other;
    }
    // Ctrl with A, C, V or Z names no command, which leaves these keys to the edit widget's own
    // handling.
    for (int code :
         {int('A'), int('C'), int('V'), int('Z'), 97 /* keypad 1 */, Enter, 117 /* F6 */})
        EXPECT_EQ(shortcutFor(code, Ctrl), EditorCommand::None) << code;
}

TEST(EntryKeys, QtKeysMapToVirtualKeyCodes) {
    EXPECT_EQ(keyCode(Qt::Key_F4, {}), 115);
    EXPECT_EQ(keyCode(Qt::Key_F5, {}), 116);
    EXPECT_EQ(keyCode(Qt::Key_Comma, Qt::ControlModifier), 188);
    EXPECT_EQ(keyCode(Qt::Key_B, Qt::ControlModifier), 66);
    EXPECT_EQ(keyCode(Qt::Key_1, Qt::ControlModifier), 49);
    // The keypad modifier alone tells the two digits apart: 49 for the 1 in the main row, 97 for
    // the one on the keypad.
    EXPECT_EQ(keyCode(Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier), 97);
    EXPECT_EQ(keyCode(Qt::Key_Return, {}), 13);
    // Return and the keypad's Enter are two keys in Qt but share code 13, so the code behind needs
    // just one case for them.
    EXPECT_EQ(keyCode(Qt::Key_Enter, Qt::KeypadModifier), 13);
    // Shift, Ctrl and Alt are separate bits that add up to 7. The keypad modifier has no bit of
    // its own and is dropped, so it doesn't spoil a comparison with Ctrl.
    EXPECT_EQ(shiftState(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
    EXPECT_EQ(shiftState(Qt::ControlModifier | Qt::KeypadModifier), Ctrl);
}

TEST(EntryKeys, EnterWritesABreakTagUnlessShiftAloneOrCtrl) {
    struct Case {
        int shift;
        bool autoBR;
        QString expected;
    };
    // Only Shift alone and Ctrl alone hold the tag back. Alt, or Ctrl and Shift together, count as
    // a plain Enter, and without autoBR no tag is written at all.
    const Case cases[] = {
        {0, true, "line<br>"}, {Shift, true, "line"},   {Ctrl, true, "line"},
        {0, false, "line"},    {Alt, true, "line<br>"}, {Ctrl | Shift, true, "line<br>"},
    };
    for (const Case& c : cases) {
        test::MemoryEntryBox entry("line");
        entry.setSelStart(4);
        // KeyDown writes the tag but not the line break, which is left to the box; that is why the
        // expected texts contain no CR LF.
        EXPECT_EQ(KeyDown(entry, Enter, c.shift, c.autoBR), EditorCommand::None);
        EXPECT_EQ(entry.text(), c.expected) << c.shift << c.autoBR;
    }
    test::MemoryEntryBox selected("a sel b");
    // The three characters from 2 are "sel", and the tag takes their place.
    selected.select(2, 3);
    KeyDown(selected, Enter, 0, true);
    EXPECT_EQ(selected.text(), "a <br> b");
}

TEST(EntryKeys, CtrlKeyDownOnlyNamesTheCommand) {
    test::MemoryEntryBox entry("word");
    entry.select(0, 4);
    EXPECT_EQ(KeyDown(entry, 'B', Ctrl, true), EditorCommand::Bold);
    // The whole word is selected, so a tag written by Ctrl+Enter would replace it and show up in
    // the text below.
    EXPECT_EQ(KeyDown(entry, Enter, Ctrl, true), EditorCommand::None);
    EXPECT_EQ(entry.text(), "word");
}

// Types a space at the caret as the entry box would report it.
int typeSpace(test::MemoryEntryBox& entry, bool autoNbsp = true) {
    // The result is 0 when KeyPress has written the space itself. Otherwise it is the key code,
    // and the box is left to type the character.
    return KeyPress(entry, Space, autoNbsp);
}

TEST(EntryKeys, TypedSpacesBuildNonBreakingSpaces) {
    test::MemoryEntryBox entry("a");
    entry.setSelStart(1);
    EXPECT_EQ(typeSpace(entry), 0);
    EXPECT_EQ(entry.text(), "a ");
    EXPECT_EQ(entry.selStart(), 2);
    // The second space completes a pair, and 2 characters become 7, so the caret goes to 1 + 7 =
    // 8. The third space pairs with the plain one left at the end, which moves the caret to 14.
    EXPECT_EQ(typeSpace(entry), 0);
    EXPECT_EQ(entry.text(), "a&nbsp; ");
    EXPECT_EQ(entry.selStart(), 8);
    typeSpace(entry);
    EXPECT_EQ(entry.text(), "a&nbsp;&nbsp; ");
    EXPECT_EQ(entry.selStart(), 14);
    EXPECT_EQ(entry.editBlocks, 3); // each typed space is one undo step
}

TEST(EntryKeys, OneSpaceBetweenWordsStaysPlain) {
    test::MemoryEntryBox entry("abcd");
    entry.setSelStart(2);
    // One space beside letters is no pair, so it is written but not converted, and the caret moves
    // by one.
    EXPECT_EQ(typeSpace(entry), 0);
    EXPECT_EQ(entry.text(), "ab cd");
    EXPECT_EQ(entry.selStart(), 3);
}

// Pairs anywhere in the text are converted by the next typed space, as one pass over the
// whole text converts them, while the caret stays right behind the typed space.
TEST(EntryKeys, TypedSpaceConvertsEveryPairAndTheCaretStaysBehindIt) {
    struct Case {
        const char* text;
        int caret;
        const char* converted;
        int caretAfter;
    };
    const Case cases[] = {
        {"xy  z", 1, "x y&nbsp; z", 2},            // a pasted pair further on
        {"a  bc", 5, "a&nbsp; bc ", 11},           // a pair in front moves the caret
        {"x  y", 1, "x&nbsp;  y", 8},              // the typed space opens a run of three
        {"x  y", 2, "x&nbsp;  y", 8},              // ... or ends its first pair
        {"x  y", 3, "x&nbsp;  y", 9},              // ... or closes it
        {"x   y", 4, "x&nbsp; &nbsp; y", 15},      // a run of four
        {"a\r\n  b c", 8, "a\r\n&nbsp; b c ", 14}, // positions count CR LF as two
    };
    for (const Case& c : cases) {
        test::MemoryEntryBox entry(QString::fromLatin1(c.text));
        entry.setSelStart(c.caret);
        typeSpace(entry);
        EXPECT_EQ(entry.text(), QString::fromLatin1(c.converted)) << c.text << " at " << c.caret;
        // Each pair in front of the caret adds 5. In the run of four the caret is at 5 after
        // typing, with two whole pairs before it, so it ends at 5 + 10 = 15. A caret in the middle
        // of a pair goes behind the converted pair.
        EXPECT_EQ(entry.selStart(), c.caretAfter) << c.text << " at " << c.caret;
    }
}

TEST(EntryKeys, TypedSpaceOverASelectionAndOtherCharacters) {
    test::MemoryEntryBox entry("a xx b");
    entry.select(2, 2);
    // The space replaces "xx" and now stands between two others. The first two of the three form
    // the pair, and the last stays as it is.
    typeSpace(entry);
    EXPECT_EQ(entry.text(), "a&nbsp;  b"); // one pass over the three spaces

    test::MemoryEntryBox off("a ");
    off.setSelStart(2);
    // With the conversion off the key is handed back and nothing is written. Other characters are
    // handed back even when it is on.
    EXPECT_EQ(typeSpace(off, false), Space);
    EXPECT_EQ(KeyPress(off, 'x', true), 'x');
    EXPECT_EQ(off.text(), "a ");
}

TEST(EntryKeyboard, RunsCommandsHandsOnWindowCommandsAndUpdatesTheSearchItem) {
    test::MemoryEntryBox entry("word");
    test::ScriptedUi ui;
    tarrow::Tarrow tarrow;
    EditorCommands commands(entry, ui, tarrow);
    EntryKeyboard keyboard(entry, commands);
    QList<EditorCommand> forWindow;
    QList<GoogleItem> items;
    keyboard.runWindowCommand = [&](EditorCommand c) { forWindow << c; };
    keyboard.googleChanged = [&](const GoogleItem& item) { items << item; };

    entry.select(0, 4);
    // Bold is run by the keyboard itself on the entry, so it must not appear in forWindow. Neither
    // does Ctrl+X below, which names no command.
    keyboard.KeyDown('B', Ctrl);
    EXPECT_EQ(entry.text(), "<b>word</b>");
    keyboard.KeyDown('T', Ctrl);
    keyboard.KeyDown(188, Ctrl);
    keyboard.KeyDown('X', Ctrl);
    EXPECT_EQ(forWindow,
              (QList<EditorCommand>{EditorCommand::Table, EditorCommand::PictureFromClipboard}));

    // The opening tag has moved the word to position 3.
    entry.select(3, 4);
    keyboard.KeyUp('A', 0);
    keyboard.Click();
    // Setting the start drops the selection, so the last of the three reports has nothing to
    // search for and its item is disabled.
    entry.setSelStart(0);
    keyboard.DblClick();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], (GoogleItem{"Search &Google for 'word'...", true}));
    EXPECT_FALSE(items[2].enabled);

    // With both options off neither Enter nor the space writes anything, so the text must still be
    // the one left by the bold command.
    keyboard.setAutoBR(false);
    keyboard.KeyDown(Enter, 0);
    keyboard.setAutoNbsp(false);
    EXPECT_EQ(keyboard.KeyPress(Space), Space);
    EXPECT_EQ(entry.text(), "<b>word</b>");
}

} // namespace
