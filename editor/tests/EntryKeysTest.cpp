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

TEST(EntryKeys, EnterWritesABreakTagUnlessShiftAloneOrCtrlAlone) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool autoBR;
        QString expected;
    };
    const Case cases[] = {
        {Qt::Key_Return, {}, true, "line<br>"},
        {Qt::Key_Return, Qt::ShiftModifier, true, "line"},
        {Qt::Key_Return, Qt::ControlModifier, true, "line"},
        {Qt::Key_Return, {}, false, "line"},
        {Qt::Key_Return, Qt::AltModifier, true, "line<br>"},
        {Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, true, "line<br>"},
        {Qt::Key_Return, Qt::MetaModifier, true, "line<br>"},
        {Qt::Key_Enter, Qt::KeypadModifier, true, "line<br>"},
        {Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier, true, "line"},
        {Qt::Key_B, Qt::ControlModifier, true, "line"},
        {Qt::Key_Space, {}, true, "line"},
    };
    for (const Case& c : cases) {
        test::MemoryEntryBox entry("line");
        entry.setSelStart(4);
        KeyDown(entry, QKeyCombination(c.modifiers, c.key), c.autoBR);
        EXPECT_EQ(entry.text(), c.expected) << c.key << " " << c.modifiers.toInt() << c.autoBR;
    }
    test::MemoryEntryBox selected("a sel b");
    selected.select(2, 3);
    KeyDown(selected, QKeyCombination(Qt::Key_Return), true);
    EXPECT_EQ(selected.text(), "a <br> b");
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

TEST(EntryKeyboard, WritesBreaksAndSpacesAndUpdatesTheSearchItem) {
    test::MemoryEntryBox entry("word");
    test::ScriptedUi ui;
    tarrow::Tarrow tarrow;
    EditorCommands commands(entry, ui, tarrow);
    EntryKeyboard keyboard(entry, commands);
    QList<GoogleItem> items;
    keyboard.googleChanged = [&](const GoogleItem& item) { items << item; };

    entry.select(0, 4);
    keyboard.KeyUp();
    entry.select(3, 4);
    keyboard.Click();
    entry.setSelStart(0);
    keyboard.DblClick();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], (GoogleItem{"Search &Google for 'word'...", true}));
    EXPECT_EQ(items[1], (GoogleItem{"Search &Google for 'd'...", true}));
    EXPECT_FALSE(items[2].enabled);

    entry.setSelStart(4);
    keyboard.KeyDown(QKeyCombination(Qt::Key_Return));
    EXPECT_EQ(keyboard.KeyPress(Space), 0);
    EXPECT_EQ(entry.text(), "word<br> ");
    keyboard.setAutoBR(false);
    keyboard.KeyDown(QKeyCombination(Qt::Key_Return));
    keyboard.setAutoNbsp(false);
    EXPECT_EQ(keyboard.KeyPress(Space), Space);
    EXPECT_EQ(entry.text(), "word<br> ");
}

} // namespace
