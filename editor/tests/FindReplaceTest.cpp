// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FindReplace.h"

#include "testsupport/MemoryEntryBox.h"
#include "testsupport/ScriptedUi.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace inkwick;

namespace {

// Drives the find and replace logic against an in-memory entry box and a scripted interface, so
// the effect of a call can be read from the text, the selection, the messages and the statuses. A
// test builds a Fixture from a text and its search terms, places the caret or selection, calls
// FindIt, Replace or ReplaceAll and checks those records. State carries over between calls: the
// selection one search leaves decides where the next one starts.
struct Fixture {
    Fixture(const QString& text, const QString& find, const QString& replace = QString())
        : entry(text) {
        finder.findText = find;
        finder.replaceText = replace;
    }
    test::MemoryEntryBox entry;
    test::ScriptedUi ui;
    // Has to stay behind the other two members: it is constructed from them, and members are built
    // in declaration order.
    FindReplace finder{entry, ui};
};

const QString Finished = QStringLiteral("Inkwick has finished searching");

TEST(FindReplace, OverlappingMatchesAreWalkedThenTheSearchEndsAtTheTop) {
    Fixture f("aaa", "aa");
    EXPECT_EQ(f.finder.FindIt(true), 0);
    EXPECT_EQ(f.entry.selLength(), 2);
    // The second match starts at 1, inside the first one, so the search resumes one character
    // behind the start of the selection and not at its end.
    EXPECT_EQ(f.finder.FindIt(true), 1);
    EXPECT_EQ(f.entry.selStart(), 1);
    EXPECT_TRUE(f.ui.messages.isEmpty());
    EXPECT_EQ(f.finder.FindIt(true), -1);
    // Ends the test on a mismatch, because messages[0] would be out of range in an empty list.
    ASSERT_EQ(f.ui.messages.size(), 1);
    EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(f.ui.messages[0].title, "Find");
    EXPECT_EQ(f.ui.messages[0].text, Finished);
    EXPECT_EQ(f.entry.selStart(), 0);
    EXPECT_EQ(f.entry.selLength(), 0);
    EXPECT_EQ(f.finder.FindIt(true), 0); // starts over
}

TEST(FindReplace, WithoutFindModeAMissChangesNothing) {
    Fixture f("one two", "two");
    f.entry.select(4, 3);
    // The selection already covers the only match, so this is a miss. Without find mode it returns
    // 0 and not -1, the same number as a match at the very top.
    EXPECT_EQ(f.finder.FindIt(false), 0);
    EXPECT_TRUE(f.ui.messages.isEmpty());
    EXPECT_EQ(f.entry.selStart(), 4);
    EXPECT_EQ(f.entry.selLength(), 3);
}

TEST(FindReplace, ACaretInsideTheTextSkipsAMatchRightAtIt) {
    Fixture f("xab ab", "ab");
    f.entry.setSelStart(1);
    EXPECT_EQ(f.finder.FindIt(true), 4);
}

TEST(FindReplace, CaseRule) {
    Fixture f("a Word here", "WORD");
    EXPECT_EQ(f.finder.FindIt(true), 2);
    EXPECT_EQ(f.entry.selText(), "Word");
    // Back to the top, or the search would start behind the only match and return -1 whatever the
    // case rule.
    f.entry.setSelStart(0);
    f.finder.matchCase = true;
    EXPECT_EQ(f.finder.FindIt(true), -1);
}

TEST(FindReplace, ReplaceFirstFindsThenReplacesTheMatch) {
    Fixture f("cat and cat", "CAT", "dog");
    f.finder.Replace(); // nothing selected: only finds
    EXPECT_EQ(f.entry.text(), "cat and cat");
    EXPECT_EQ(f.entry.selStart(), 0);
    EXPECT_EQ(f.entry.selLength(), 3);
    f.finder.Replace();
    EXPECT_EQ(f.entry.text(), "dog and cat");
    EXPECT_EQ(f.entry.selStart(), 8); // the next match
    f.entry.select(4, 3);             // "and" does not match
    f.finder.Replace();
    EXPECT_EQ(f.entry.text(), "dog and cat");
    EXPECT_EQ(f.entry.selStart(), 8);
}

// After a replacement the search goes on at the start plus the length of the new text, and a match
// exactly there counts, unlike in FindIt with a caret inside the text. "catcat" gives 0 + 3 = 3;
// the empty replacement in "xabab" gives 1 + 0 = 1.
TEST(FindReplace, ReplaceFindsAMatchRightBehindTheInsertedText) {
    struct Case {
        QString text;
        QString find;
        QString replace;
        int start; // of the first match
        QString after;
        int next;
    };
    const Case cases[] = {
        {"catcat", "cat", "dog", 0, "dogcat", 3},
        {"x&nbsp;&nbsp; y", "&nbsp;", " ", 1, "x &nbsp; y", 2},
        {"xabab", "ab", "", 1, "xab", 1},
    };
    for (const Case& c : cases) {
        Fixture f(c.text, c.find, c.replace);
        f.entry.select(c.start, static_cast<int>(c.find.size()));
        f.finder.Replace();
        EXPECT_EQ(f.entry.text(), c.after);
        EXPECT_EQ(f.entry.selStart(), c.next) << c.text.toStdString();
        EXPECT_EQ(f.entry.selLength(), c.find.size()) << c.text.toStdString();
        EXPECT_TRUE(f.ui.messages.isEmpty()) << c.text.toStdString();
    }
}

TEST(FindReplace, ReplaceAllDoublesEveryLetterOnce) {
    Fixture f("banana", "a", "aa");
    // This selection must not limit the work: the "a" at 1, in front of it, is replaced too.
    f.entry.select(3, 2);
    f.finder.ReplaceAll();
    EXPECT_EQ(f.entry.text(), "baanaanaa");
    EXPECT_EQ(f.ui.messageTexts(), QStringList{Finished});
    EXPECT_EQ(f.entry.selStart(), 0);
    EXPECT_EQ(f.entry.selLength(), 0);
}

// Removing the "ab" at 0 moves the next one to 0, so that position has to be tried again. Stepping
// on to 1 would leave "abx".
TEST(FindReplace, ReplaceAllWithNothingRemovesEveryMatchFromTheTop) {
    Fixture f("ababxab", "ab");
    f.finder.ReplaceAll();
    EXPECT_EQ(f.entry.text(), "x");
    EXPECT_EQ(f.ui.messageTexts(), QStringList{Finished});
}

// The counterpart of removal at the top: the new letter at 0 still matches, "A" too as case is
// ignored, so trying position 0 again without end would hang.
TEST(FindReplace, ReplaceAllEndsWhenAOneLetterReplacementAtTheTopStillMatches) {
    Fixture same("aXa", "a", "a");
    same.finder.ReplaceAll();
    EXPECT_EQ(same.entry.text(), "aXa");
    EXPECT_EQ(same.ui.messages.size(), 1);

    Fixture upper("aXa", "a", "A");
    upper.finder.ReplaceAll();
    EXPECT_EQ(upper.entry.text(), "AXA");
    // Both replacements share one edit block.
    EXPECT_EQ(upper.entry.editBlocks, 1);
}

// The status line says how many matches Replace All replaced.
TEST(FindReplace, ReplaceAllTellsHowManyItReplaced) {
    const std::pair<const char*, const char*> cases[] = {
        {"banana", "Replaced 3 times"},
        {"bn", "Nothing replaced: no match"},
        {"ban", "Replaced once"},
        {"aaaaaaaaaaaa", "Replaced 12 times"},
    };
    // "o" does not match "a", so the count is the number of letters "a" in the text.
    for (const auto& [text, said] : cases) {
        Fixture f(QString::fromLatin1(text), "a", "o");
        f.finder.ReplaceAll();
        EXPECT_EQ(f.ui.statuses, QStringList{QString::fromLatin1(said)}) << text;
    }
}

} // namespace
