// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EntryEdit.h"
#include "editor/EntryKeyboard.h"
#include "editor/FindReplace.h"
#include "editor/HtmlHighlighter.h"

#include "testsupport/ScriptedUi.h"

#include <tarrow/Tarrow.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <random>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace inkwick;

namespace {

// An entry box wired to the commands the way the main window wires it.
struct Wired {
    Wired() { edit.setEvents(&keyboard); }
    // A command added to the box as the window adds the entry's commands, its key working
    // while the box has the focus.
    void addCommand(QKeySequence key, void (EditorCommands::*command)()) {
        auto* action = new QAction(&edit);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        QObject::connect(action, &QAction::triggered, [this, command] { (commands.*command)(); });
        edit.addAction(action);
    }
    // Shows the box as the active window with the focus, where the commands' keys reach it.
    bool activate() {
        edit.show();
        edit.activateWindow();
        edit.setFocus();
        return QTest::qWaitForWindowActive(&edit);
    }
    test::ScriptedUi ui;
    tarrow::Tarrow tarrow;
    EntryEdit edit;
    EditorCommands commands{edit, ui, tarrow};
    EntryKeyboard keyboard{edit, commands};
};

TEST(EntryEdit, CrLfPositionsMatchTheDocumentBothWays) {
    EntryEdit edit;
    const QString text = "ab\r\ncd\r\n\r\nef";
    edit.setText(text);
    EXPECT_EQ(edit.text(), text);
    EXPECT_EQ(edit.toPlainText(), "ab\ncd\n\nef");

    // entry position -> document position; 3 lies between a CR and its LF.
    const std::pair<int, int> toDocument[] = {{0, 0}, {2, 2},  {3, 2},  {4, 3},  {6, 5},
                                              {8, 6}, {10, 7}, {12, 9}, {99, 9}, {-1, 0}};
    for (const auto& [entry, document] : toDocument)
        EXPECT_EQ(edit.toDocumentPosition(entry), document) << entry;
    const std::pair<int, int> toEntry[] = {{0, 0}, {2, 2},  {3, 4}, {5, 6},
                                           {6, 8}, {7, 10}, {9, 12}};
    for (const auto& [document, entry] : toEntry)
        EXPECT_EQ(edit.toEntryPosition(document), entry) << document;

    edit.setSelStart(4);
    edit.setSelLength(4);
    EXPECT_EQ(edit.textCursor().selectionStart(), 3);
    EXPECT_EQ(edit.selStart(), 4);
    EXPECT_EQ(edit.selLength(), 4);
    EXPECT_EQ(edit.selText(), "cd\r\n");
    edit.setSelText("X\r\nY");
    EXPECT_EQ(edit.text(), "ab\r\nX\r\nY\r\nef");
    EXPECT_EQ(edit.selStart(), 8);
    EXPECT_EQ(edit.selLength(), 0);

    edit.setSelStart(0);
    edit.setSelLength(100);
    EXPECT_EQ(edit.selLength(), edit.text().size());

    // Spans of the text, clamped to it; one that starts or ends inside a break keeps its half.
    const struct {
        int start, length;
        const char* span;
    } spans[] = {{0, 100, "ab\r\nX\r\nY\r\nef"},
                 {8, 64, "\r\nef"},
                 {3, 2, "\nX"},
                 {1, 2, "b\r"},
                 {-5, 3, "ab\r"},
                 {11, 5, "f"},
                 {20, 5, ""}};
    for (const auto& c : spans)
        EXPECT_EQ(edit.textSpan(c.start, c.length), QString::fromLatin1(c.span))
            << c.start << " " << c.length;
}

TEST(EntryEdit, EveryKindOfLineBreakReadsBackAsCrLf) {
    EntryEdit edit;
    // LF, a lone CR and U+2028 each start a new block, and text() joins blocks with CR LF, so the
    // original kind of break is lost.
    edit.setText(QStringLiteral("a\nb\rc\u2028d"));
    EXPECT_EQ(edit.text(), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(edit.blockCount(), 4);
    // Also without a handler, Shift+Enter breaks the line for real.
    edit.setSelStart(1);
    // By default QPlainTextEdit answers Shift+Enter with a soft break, which stays inside the
    // block. Here the break counts as CR LF, so the caret goes from 1 to 3.
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(edit.text(), "a\r\n\r\nb\r\nc\r\nd");
    EXPECT_EQ(edit.selStart(), 3);

    // insertFromMimeData is protected in QPlainTextEdit; the using-declaration makes it callable
    // from the test. Pasted breaks must follow the same rule as those given to setText.
    struct Paster : EntryEdit {
        using EntryEdit::insertFromMimeData;
    } paster;
    QMimeData data;
    data.setText(QStringLiteral("x\ry\u2028z"));
    paster.insertFromMimeData(&data);
    EXPECT_EQ(paster.text(), "x\r\ny\r\nz");

    // A loaded entry says whether it reads back as it came: only when every break was CR LF.
    const struct {
        const char16_t* saved;
        bool exact;
    } loads[] = {{u"a\r\nb\r\n", true}, {u"", true},          {u"a\nb", false},
                 {u"a\rb", false},      {u"a\u2028b", false}, {u"a\u2029b", false}};
    for (const auto& c : loads) {
        const QString saved = QString::fromUtf16(c.saved);
        SCOPED_TRACE(saved.toStdString());
        EntryEdit loaded;
        // The returned flag is checked next to a real comparison of the texts, so the two can't
        // drift apart. An empty entry has no break to change and counts as exact.
        EXPECT_EQ(loaded.load(saved), c.exact);
        EXPECT_EQ(loaded.text() == saved, c.exact);
    }
}

TEST(EntryEdit, CtrlBWrapsTheSelectionAndOneUndoRestoresIt) {
    Wired w;
    w.addCommand(QKeySequence(Qt::CTRL | Qt::Key_B), &EditorCommands::cmdBold);
    ASSERT_TRUE(w.activate());
    w.edit.setText("a word");
    w.edit.setSelStart(2);
    w.edit.setSelLength(4);
    QTest::keyClick(&w.edit, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(w.edit.text(), "a <b>word</b>");
    EXPECT_EQ(w.edit.selStart(), 9);
    QTest::keyClick(&w.edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.edit.text(), "a word");
}

// A command that edits and moves the caret in one step, near the end of a paragraph taller
// than the box: the caret reaches the box once the box has laid out the edit.
TEST(EntryEdit, CommandsNearTheEndOfATallParagraphKeepTheBoxWhole) {
    const QString text =
        QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ").repeated(75) +
        QStringLiteral("end.");
    const qsizetype end = text.size() - 4;
    const struct {
        const char* what;
        std::function<void(Wired&)> act;
        QString expected;
    } cases[] = {
        {"Ctrl+B on the last word",
         [&](Wired& w) {
             w.edit.setSelStart(int(end));
             w.edit.setSelLength(4);
             QTest::keyClick(&w.edit, Qt::Key_B, Qt::ControlModifier);
         },
         text.left(end) + QStringLiteral("<b>end.</b>")},
        {"Ctrl+V before the last word",
         [&](Wired& w) {
             w.edit.setSelStart(int(end));
             QGuiApplication::clipboard()->setText(QStringLiteral("consectetur adipiscing "));
             QTest::keyClick(&w.edit, Qt::Key_V, Qt::ControlModifier);
         },
         text.left(end) + QStringLiteral("consectetur adipiscing end.")},
        {"Ctrl+E (centre) on a word near the end",
         [&](Wired& w) {
             w.edit.setSelStart(int(end - 6));
             w.edit.setSelLength(5);
             QTest::keyClick(&w.edit, Qt::Key_E, Qt::ControlModifier);
         },
         text.left(end - 6) + QStringLiteral("<p align=\"center\">elit.</p> end.")},
    };
    for (const auto& c : cases) {
        Wired w;
        w.addCommand(QKeySequence(Qt::CTRL | Qt::Key_B), &EditorCommands::cmdBold);
        w.addCommand(QKeySequence(Qt::CTRL | Qt::Key_E), &EditorCommands::cmdCentre);
        w.edit.resize(400, 300);
        ASSERT_TRUE(w.activate());
        w.edit.setText(text);
        c.act(w);
        EXPECT_EQ(w.edit.text(), c.expected) << c.what;
        QTest::keyClick(&w.edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.edit.text(), text) << c.what;
    }
}

// Replace All in a long entry with many matches is one undo step.
TEST(EntryEdit, ReplaceAllIsOneUndoStep) {
    EntryEdit edit;
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += "one&nbsp;&nbsp;two\r\n";
    edit.setText(text);
    test::ScriptedUi ui;
    FindReplace finder(edit, ui);
    finder.findText = "&nbsp;";
    finder.replaceText = " ";
    finder.ReplaceAll();
    // QString::replace changes the string it is called on, so the expected text is made from a
    // copy; the untouched text is needed again after the undo. That one undo has to bring back all
    // 4000 matches.
    EXPECT_EQ(edit.text(), QString(text).replace("&nbsp;", " "));
    EXPECT_EQ(edit.selStart(), 0);
    EXPECT_EQ(ui.messageTexts(), QStringList{"Inkwick has finished searching"});
    edit.undo();
    EXPECT_EQ(edit.text(), text);
}

// The window adds its commands to the box. Their keys run them, also those a plain text box
// uses itself, and never reach the text; undo and the clipboard keys stay the box's.
TEST(EntryEdit, KeysOfTheCommandsAddedToTheBoxRunThemAndNeverReachTheText) {
    Wired w;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    w.edit.setParent(&window);
    layout->addWidget(&w.edit);
    QStringList ran;
    const auto command = [&](const char* name, QKeySequence key, Qt::ShortcutContext context) {
        auto* action = new QAction(&window);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        action->setShortcutContext(context);
        QObject::connect(action, &QAction::triggered, [&ran, name] { ran << name; });
        w.edit.addAction(action);
        return action;
    };
    // The box's own keys for deleting to the end of the line, going to it and selecting all.
    command("link", QKeySequence(Qt::CTRL | Qt::Key_K), Qt::WidgetShortcut);
    command("centre", QKeySequence(Qt::CTRL | Qt::Key_E), Qt::WidgetShortcut);
    command("underline", QKeySequence(Qt::CTRL | Qt::Key_U), Qt::WidgetShortcut);
    command("selectAll", QKeySequence(Qt::CTRL | Qt::Key_A), Qt::WindowShortcut);
    QAction* amp = command("amp", QKeySequence(Qt::CTRL | Qt::Key_1), Qt::WidgetShortcut);
    QAction* undo = command("undo", QKeySequence(QKeySequence::Undo), Qt::WindowShortcut);
    QAction* h4 = command("h4", QKeySequence(Qt::CTRL | Qt::Key_F4), Qt::WidgetShortcut);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    w.edit.setFocus();

    w.edit.setText("one two");
    w.edit.setSelStart(3);
    for (Qt::Key key : {Qt::Key_K, Qt::Key_E, Qt::Key_U, Qt::Key_A, Qt::Key_1, Qt::Key_F4})
        QTest::keyClick(&w.edit, key, Qt::ControlModifier);
    EXPECT_EQ(ran, (QStringList{"link", "centre", "underline", "selectAll", "amp", "h4"}));
    EXPECT_EQ(w.edit.text(), "one two");
    EXPECT_EQ(w.edit.selStart(), 3);
    EXPECT_EQ(w.edit.selLength(), 0);

    // Only the key itself: with Shift or Alt too it is no command's.
    ran.clear();
    QTest::keyClick(&w.edit, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&w.edit, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    // Keypad digits are no shortcut.
    QTest::keyClick(&w.edit, Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
    // A command that is shut leaves its key to the box.
    h4->setEnabled(false);
    QTest::keyClick(&w.edit, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(ran.isEmpty()) << ran.join(' ').toStdString();
    EXPECT_TRUE(amp->isEnabled());

    // Ctrl+Z undoes in the box itself, whatever command has the key too.
    QTest::keyClicks(&w.edit, "x");
    ASSERT_TRUE(w.edit.text().contains('x'));
    QTest::keyClick(&w.edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(w.edit.text().contains('x'));
    EXPECT_FALSE(ran.contains("undo"));
    EXPECT_TRUE(undo->isEnabled());
    w.edit.setParent(nullptr);
}

TEST(EntryEdit, EnterBreaksTheLineWithATagUnlessShiftIsHeld) {
    Wired w;
    w.edit.setText("one");
    w.edit.setSelStart(3);
    // Plain Return writes the tag and then the break. Return with Shift or with Ctrl writes the
    // break alone, which is why only "one" gets a tag in the expected text.
    QTest::keyClick(&w.edit, Qt::Key_Return);
    QTest::keyClicks(&w.edit, "two");
    QTest::keyClick(&w.edit, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&w.edit, "three");
    QTest::keyClick(&w.edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(w.edit.text(), "one<br>\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(w.edit.blockCount(), 4); // real line breaks, never soft ones

    w.edit.setText("x");
    w.edit.setSelStart(1);
    QTest::keyClick(&w.edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w.edit.text(), "x<br>\r\n");
    // One undo takes back the tag together with its break.
    w.edit.undo();
    EXPECT_EQ(w.edit.text(), "x");

    w.keyboard.setAutoBR(false);
    w.edit.setSelStart(0);
    QTest::keyClick(&w.edit, Qt::Key_Return);
    EXPECT_EQ(w.edit.text(), "\r\nx");
}

TEST(EntryEdit, TypedSpacesKeepTheUndoHistoryAndTheScrollPosition) {
    Wired w;
    w.edit.resize(300, 150);
    w.edit.show();
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    w.edit.setText(text);
    const int lineStart = static_cast<int>(text.indexOf("line 100"));
    w.edit.setSelStart(lineStart + 8);
    w.edit.centerCursor();
    QCoreApplication::processEvents();
    const int scroll = w.edit.verticalScrollBar()->value();
    // The box must really be scrolled down, or the comparison with this value below could not
    // notice a jump to the top.
    ASSERT_GT(scroll, 0);

    QTest::keyClicks(&w.edit, "x");
    QTest::keyClick(&w.edit, Qt::Key_Space);
    // This space makes a pair with the one before it, and the pair becomes "&nbsp; ". Together
    // with the "x" that is 1 + 7 = 8 characters behind the old caret.
    QTest::keyClick(&w.edit, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.edit.text().contains("line 100x&nbsp; \r\nline 101"));
    EXPECT_EQ(w.edit.selStart(), lineStart + 8 + 8);
    EXPECT_EQ(w.edit.verticalScrollBar()->value(), scroll);

    w.edit.undo(); // the second space with its rewrite
    EXPECT_TRUE(w.edit.text().contains("line 100x \r\n"));
    // The first space and the "x" are steps of their own, so three undos in all lead back to the
    // text as it was set, and one redo brings back the "x" alone.
    w.edit.undo();
    w.edit.undo();
    EXPECT_EQ(w.edit.text(), text);
    w.edit.redo();
    EXPECT_TRUE(w.edit.text().contains("line 100x\r\n"));
}

// 200 pairs of spaces already in the entry: one typed space converts them all, and the caret
// stays right behind it, so the next typed letter lands where the writer is typing.
TEST(EntryEdit, TypedSpaceAmongManyPairsLeavesTheCaretBehindIt) {
    Wired w;
    // The text goes in while the conversion is off, so all its pairs are still unconverted when it
    // is switched on again.
    w.keyboard.setAutoNbsp(false);
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line  %1\r\n").arg(i);
    w.edit.setText(text);
    w.keyboard.setAutoNbsp(true);
    const int at = static_cast<int>(text.indexOf("line  194")) + 4; // behind "line"
    w.edit.setSelStart(at);
    QTest::keyClick(&w.edit, Qt::Key_Space);
    QTest::keyClicks(&w.edit, "x");

    QString expected = text;
    expected.insert(at, QStringLiteral(" "));
    // In the typed line three spaces now follow "line". Replacing from the left converts the first
    // two and leaves the third, which gives "line&nbsp;  194".
    expected.replace("  ", "&nbsp; ");
    // The typed space is the first of its pair, so the caret goes behind the converted pair: 4 for
    // "line" plus 7 for "&nbsp; " is 11. The "x" therefore lands in front of the third space.
    const int behindSpace = static_cast<int>(expected.indexOf("line&nbsp;  194")) + 11;
    expected.insert(behindSpace, u'x');
    EXPECT_EQ(w.edit.text(), expected);
    EXPECT_EQ(w.edit.selStart(), behindSpace + 1);
}

// The conversion looks only at what changed since the last one; whatever way the text
// changed (typed, pasted, cut, set, undone), the result is what one pass over the whole text
// gives, and the caret ends right behind the typed space.
TEST(EntryEdit, TypedSpacesAfterAnyEditsGiveWhatAPassOverTheWholeTextGives) {
    Wired w;
    w.edit.resize(400, 300);
    w.edit.show();
    // The seed is fixed and the standard defines the numbers this generator gives, so a failing
    // step can be repeated. Taking the remainder avoids the standard distributions, whose results
    // differ between libraries.
    std::mt19937 random(20261218);
    const auto pick = [&](int n) { return static_cast<int>(random() % std::max(n, 1)); };
    const auto someText = [&] {
        static const QString pieces[] = {" ", "  ", "   ", "a", "bc", "\r\n", " x ", "&nbsp; "};
        QString t;
        // The loop runs down to and including 0, so it joins one to five pieces.
        for (int i = pick(5); i >= 0; --i)
            t += pieces[pick(8)];
        return t;
    };
    w.edit.setText("start  here\r\nand  there  ");
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const int length = static_cast<int>(w.edit.text().size());
        // Six of the seven choices only disturb the text. The default one types a space and checks
        // the result, so pairs from several earlier steps can be waiting for it.
        switch (pick(7)) {
        case 0: // written by a command
            w.edit.setSelStart(pick(length + 1));
            w.edit.setSelText(someText());
            break;
        case 1: // typed with the automatic "&nbsp; " off
            w.keyboard.setAutoNbsp(false);
            w.edit.setSelStart(pick(length + 1));
            QTest::keyClicks(&w.edit, " a  ");
            w.keyboard.setAutoNbsp(true);
            break;
        case 2: // deleted with the keyboard
            w.edit.setSelStart(pick(length + 1));
            QTest::keyClick(&w.edit, pick(2) ? Qt::Key_Backspace : Qt::Key_Delete);
            break;
        case 3: // a selection cut out
            w.edit.setSelStart(pick(length + 1));
            w.edit.setSelLength(pick(8));
            w.edit.cut();
            break;
        case 4:
            w.edit.undo();
            break;
        case 5: // the whole text set, as Replace All sets it
            w.edit.setText(w.edit.text().replace(QStringLiteral("a"), QStringLiteral("  ")));
            break;
        default: {
            // Typing a space, compared with a pass over the whole text.
            const QString before = w.edit.text();
            int caret = pick(length + 1);
            if (caret > 0 && caret < length && before.at(caret - 1) == u'\r')
                --caret; // a caret can't stand between CR and LF
            w.edit.setSelStart(caret);
            // The position is read back from the box, so everything below counts from where the
            // caret really stands.
            caret = w.edit.selStart();
            QString typed = before;
            typed.insert(caret, u' ');
            // The caret moves with each pair in front of it, or behind the pair it is in.
            int expectedCaret = caret + 1;
            // The walk takes pairs from left to right without overlap, as replace does. Each grows
            // from 2 to 7 characters, so shift rises by 5. For "x  y" with the caret at 1, the
            // pair at 1 straddles position 2, and the caret goes to 1 + 0 + 7 = 8.
            for (qsizetype i = 0, shift = 0; (i = typed.indexOf(QStringLiteral("  "), i)) >= 0;
                 i += 2, shift += 5) {
                if (i + 2 <= caret + 1)
                    expectedCaret += 5;
                else if (i + 1 == caret + 1)
                    expectedCaret = static_cast<int>(i + shift + 7);
            }
            QTest::keyClick(&w.edit, Qt::Key_Space);
            // replace changes typed in place, so this must come after the loop, which needs the
            // positions from before the conversion. A mismatch ends the test, since later steps
            // build on this text.
            ASSERT_EQ(w.edit.text(), typed.replace(QStringLiteral("  "), QStringLiteral("&nbsp; ")))
                << "before: " << before.toStdString() << " caret " << caret;
            ASSERT_EQ(w.edit.selStart(), expectedCaret);
        }
        }
        // Conversions and insertions make the text grow, so it is cut now and then to keep the 400
        // steps quick. The cut may part a CR from its LF; a lone CR is read as a break too.
        if (w.edit.text().size() > 3000)
            w.edit.setText(w.edit.text().left(500));
    }
}

// A key in a coloured entry repaints its own line, not the whole box; a line that wraps onto
// one more line moves those below it, and they are repainted too.
TEST(EntryEdit, AKeyInAColouredEntryRepaintsOnlyItsLine) {
    Wired w;
    HtmlHighlighter highlighter;
    highlighter.attach(w.edit.document());
    w.edit.resize(400, 300);
    w.edit.show();
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("<p class=\"x\">line %1</p>\r\n").arg(i);
    w.edit.setText(text);
    w.edit.setSelStart(static_cast<int>(text.indexOf("line 5")) + 4);
    // The first painting and colouring must be over before the filter is installed, or they would
    // be counted as the work of the key.
    QCoreApplication::processEvents();

    struct Painted : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } painted;
    // A scroll area paints its contents on the viewport, so the filter sits there and not on the
    // box itself. It returns false, so painting goes on as usual.
    w.edit.viewport()->installEventFilter(&painted);
    const int lineHeight = w.edit.fontMetrics().height();
    QTest::keyClicks(&w.edit, "<b>");
    QCoreApplication::processEvents();
    // An empty region has height 0 and would pass the next check without anything having been
    // painted.
    ASSERT_FALSE(painted.region.isEmpty());
    EXPECT_LE(painted.region.boundingRect().height(), 2 * lineHeight);

    painted.region = QRegion();
    QTest::keyClicks(&w.edit, QString(80, u'x')); // wraps onto a second line
    QCoreApplication::processEvents();
    // The lines below the wrapped one have moved down, so the painted area must reach into the
    // last line's height at the bottom of the viewport.
    EXPECT_GE(painted.region.boundingRect().bottom(), w.edit.viewport()->height() - lineHeight);
}

// New colours are no change of the text: nothing that follows the entry's text (the draft,
// the live preview) hears of them, also when a large entry is coloured in the background.
TEST(EntryEdit, ColouringDoesNotCountAsAChangeOfTheText) {
    EntryEdit edit;
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("<p class=\"x\">line %1 &amp; more</p>\r\n").arg(i);
    edit.load(text);
    HtmlHighlighter highlighter;
    // The spy starts after load, which does change the text, and before attach, so that the very
    // first colouring is watched as well.
    QSignalSpy changed(&edit, &QPlainTextEdit::textChanged);
    highlighter.attach(edit.document());
    QCoreApplication::processEvents();
    highlighter.setColours(Qt::white, Qt::black);
    // Colouring still waiting to be done in the background is completed here, so its signals, if
    // there were any, would come before the count is read.
    highlighter.finishPending();
    highlighter.setColouring(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(edit.text(), text);
}

TEST(EntryEdit, ReportsKeyUpClickAndDoubleClickForTheSearchItem) {
    Wired w;
    QList<GoogleItem> items;
    w.keyboard.googleChanged = [&](const GoogleItem& item) { items << item; };
    w.edit.resize(300, 100);
    w.edit.show();
    w.edit.setText("find me");
    w.edit.setSelStart(0);
    // Shift+End selects the whole line, and the release that belongs to keyClick is what reports
    // the selection. Only the last report is compared, as there may be more than one.
    QTest::keyClick(&w.edit, Qt::Key_End, Qt::ShiftModifier);
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.last(), (GoogleItem{"Search &Google for 'find me'...", true}));
    const QPoint inside = w.edit.viewport()->rect().center();
    QTest::mouseClick(w.edit.viewport(), Qt::LeftButton, {}, inside);
    // The number of reports so far is kept, so that the one from the double click can be told from
    // those before it.
    const qsizetype afterClick = items.size();
    QTest::mouseDClick(w.edit.viewport(), Qt::LeftButton, {}, inside);
    EXPECT_GT(items.size(), afterClick);
}

TEST(EntryEdit, ReadOnlyKeepsTheTextFromKeys) {
    Wired w;
    w.edit.setText("done");
    w.edit.setReadOnly(true);
    // setReadOnly is called on the widget, while the question is asked through EntryBox, so both
    // views of the box must agree.
    EXPECT_TRUE(static_cast<EntryBox&>(w.edit).isReadOnly());
    // The three keys take different ways to the text: a command, the break with its tag, and the
    // typed space with its conversion. Each has to stop at a read-only box.
    QTest::keyClick(&w.edit, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(&w.edit, Qt::Key_Return);
    QTest::keyClick(&w.edit, Qt::Key_Space);
    EXPECT_EQ(w.edit.text(), "done");
}

} // namespace
