// SPDX-License-Identifier: GPL-3.0-or-later
// The entry box under typing and loading: a typed space that makes a "&nbsp; " pair, with
// and without the HTML colouring and the spelling check, in entries of 100 KB and 1 MB; a
// letter typed into 1 MB on a single line; a paste of 100 KB coloured again; and a saved 1 MB
// entry loaded, against a plain text box.
//
// The spelling check uses the system's en_US dictionary (hunspell-en-us); without it the
// benchmarks with spelling are skipped.
#include "editor/EditorCommands.h"
#include "editor/EntryEdit.h"
#include "editor/EntryKeyboard.h"
#include "editor/EntryKeys.h"
#include "editor/HtmlHighlighter.h"
#include "editor/SpellCheck.h"
#include "testsupport/MemoryEntryBox.h"
#include "testsupport/ScriptedUi.h"

#include <tarrow/Tarrow.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

namespace {

using namespace inkwick;

// About `size` characters of prose in lines, a few pairs of spaces already converted, and
// a few misspelt words.
QString entryText(qsizetype size = 100 * 1024) {
    QString text;
    while (text.size() < size)
        text += QStringLiteral("Some words of an entry,&nbsp; with <b>tags</b> and a "
                               "<a href=\"x\">link</a> on a line of its own, mispelt.\r\n");
    return text;
}

// The caret behind a space in the middle, so the typed space makes a pair.
int caretBehindMiddleSpace(const QString& text) {
    return static_cast<int>(text.indexOf(u' ', text.size() / 2)) + 1;
}

QApplication& application() {
    static int argc = 1;
    static char name[] = "editor_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// The entry box wired as the main window wires it, shown, with the colouring and the
// spelling check on when asked for.
struct Box {
    explicit Box(bool aids) {
        edit.setEvents(&keyboard);
        edit.resize(800, 600);
        edit.show();
        if (aids) {
            highlighter.attach(edit.document());
            spelling.setLanguage(QStringLiteral("en_US"));
            highlighter.setSpellCheck(&spelling);
        }
        QCoreApplication::processEvents();
    }
    bool spellingMissing(bool aids) const { return aids && !spelling.isActive(); }
    void settle() {
        QCoreApplication::processEvents();
        highlighter.finishPending();
    }

    QApplication& app = application(); // before any widget
    test::ScriptedUi ui;
    tarrow::Tarrow tarrow;
    EntryEdit edit;
    EditorCommands commands{edit, ui, tarrow};
    EntryKeyboard keyboard{edit, commands};
    SpellCheck spelling;
    HtmlHighlighter highlighter;
};

void TypedSpaceInMemory(benchmark::State& state) {
    const QString text = entryText();
    const int caret = caretBehindMiddleSpace(text);
    test::MemoryEntryBox entry;
    for (auto _ : state) {
        state.PauseTiming();
        entry.setText(text);
        entry.setSelStart(caret);
        state.ResumeTiming();
        benchmark::DoNotOptimize(keys::KeyPress(entry, keys::Space, true));
    }
    if (!entry.text().contains(QStringLiteral("&nbsp; ")))
        state.SkipWithError("no pair was converted");
}
BENCHMARK(TypedSpaceInMemory)->Unit(benchmark::kMicrosecond);

// Arguments: the entry's size in KB, and 1 for colouring and spelling on. The key's whole
// handling, through EntryEdit; the painting comes after, in the event loop.
void TypedSpaceInEntryEdit(benchmark::State& state) {
    const bool aids = state.range(1) != 0;
    Box box(aids);
    if (box.spellingMissing(aids)) {
        state.SkipWithError("no en_US dictionary");
        return;
    }
    const QString text = entryText(state.range(0) * 1024);
    box.edit.setText(text);
    box.settle();
    const int caret = caretBehindMiddleSpace(text);
    for (auto _ : state) {
        state.PauseTiming();
        box.edit.setSelStart(caret);
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(&box.edit, &press);
        state.PauseTiming();
        box.edit.undo(); // back to the same text for the next round
        state.ResumeTiming();
    }
    if (box.edit.text() != text)
        state.SkipWithError("undo did not restore the entry");
}
BENCHMARK(TypedSpaceInEntryEdit)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Unit(benchmark::kMicrosecond);

// The same with the painting that follows in the event loop.
void TypedSpaceAndRepaint(benchmark::State& state) {
    const bool aids = state.range(1) != 0;
    Box box(aids);
    if (box.spellingMissing(aids)) {
        state.SkipWithError("no en_US dictionary");
        return;
    }
    const QString text = entryText(state.range(0) * 1024);
    box.edit.setText(text);
    box.settle();
    const int caret = caretBehindMiddleSpace(text);
    box.edit.setSelStart(caret);
    box.edit.centerCursor();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        box.edit.setSelStart(caret);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(&box.edit, &press);
        QCoreApplication::processEvents(); // paints what the key changed
        state.PauseTiming();
        box.edit.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(TypedSpaceAndRepaint)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Unit(benchmark::kMicrosecond);

// A letter typed into the middle of an entry of 1 MB on one line, with the colouring off (0)
// or on (1). "keyMs" is the key's own handling, which the colouring must not hold up for
// long; "colourMs" the colouring that follows in the background, until it is done; the
// painting comes after both.
void TypedLetterInOneLongLine(benchmark::State& state) {
    const bool colouring = state.range(0) != 0;
    Box box(false);
    box.highlighter.attach(colouring ? box.edit.document() : nullptr);
    QString text = entryText(1024 * 1024);
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    box.edit.setText(text);
    box.settle();
    const int caret = caretBehindMiddleSpace(text);
    double key = 0;
    double background = 0;
    for (auto _ : state) {
        state.PauseTiming();
        box.edit.setSelStart(caret);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(&box.edit, &press);
        key += clock.nsecsElapsed() / 1e6;
        clock.restart();
        box.settle();
        background += clock.nsecsElapsed() / 1e6;
        state.PauseTiming();
        box.edit.undo();
        box.settle();
        state.ResumeTiming();
    }
    state.counters["keyMs"] = benchmark::Counter(key / state.iterations());
    state.counters["colourMs"] = benchmark::Counter(background / state.iterations());
}
BENCHMARK(TypedLetterInOneLongLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 100 KB pasted into the middle of a 100 KB entry and coloured whole (in the background,
// finished here); the counter "keyMs" is the part before the box takes the next key.
void PasteAndColour(benchmark::State& state) {
    Box box(true);
    if (box.spellingMissing(true)) {
        state.SkipWithError("no en_US dictionary");
        return;
    }
    const QString text = entryText();
    const QString pasted = entryText().replace(QStringLiteral("words"), QStringLiteral("wurds"));
    box.edit.setText(text);
    box.settle();
    double before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        box.edit.setSelStart(caretBehindMiddleSpace(text));
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        box.edit.setSelText(pasted);
        before += clock.nsecsElapsed() / 1e6;
        box.settle();
        state.PauseTiming();
        box.edit.undo();
        box.settle();
        state.ResumeTiming();
    }
    state.counters["keyMs"] = benchmark::Counter(before / state.iterations());
}
BENCHMARK(PasteAndColour)->Unit(benchmark::kMillisecond);

// A saved 1 MB entry put into an empty box: a plain QPlainTextEdit (argument 0), EntryEdit
// (1), EntryEdit with colouring and spelling (2), whose colouring then runs in the
// background; "colourMs" is that background work, measured apart.
void LoadOneMegabyte(benchmark::State& state) {
    application();
    const QString text = entryText(1024 * 1024);
    const int kind = static_cast<int>(state.range(0));
    double colouring = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto plain = std::make_unique<QPlainTextEdit>();
        std::unique_ptr<Box> box;
        if (kind == 0) {
            plain->resize(800, 600);
            plain->show();
            QCoreApplication::processEvents();
        } else {
            box = std::make_unique<Box>(kind == 2);
        }
        state.ResumeTiming();
        if (kind == 0)
            plain->setPlainText(text);
        else
            box->edit.load(text);
        QCoreApplication::processEvents(); // the first turn of the event loop after loading
        state.PauseTiming();
        if (box) {
            QElapsedTimer clock;
            clock.start();
            box->settle();
            colouring += clock.nsecsElapsed() / 1e6;
        }
        box.reset();
        plain.reset();
        state.ResumeTiming();
    }
    state.counters["colourMs"] = benchmark::Counter(colouring / state.iterations());
}
BENCHMARK(LoadOneMegabyte)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
