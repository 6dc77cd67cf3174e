// A typed space with the automatic "&nbsp; " rewrites the whole entry: measured on a
// 100 KB entry, in memory and through the entry text box widget.
#include "editor/EditorCommands.h"
#include "editor/EntryEdit.h"
#include "editor/EntryKeyboard.h"
#include "editor/EntryKeys.h"
#include "testsupport/MemoryEntryBox.h"
#include "testsupport/ScriptedUi.h"

#include <tarrow/Tarrow.h>

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

namespace {

using namespace inkwick;

// About `size` characters of prose in lines, a few pairs of spaces already converted.
QString entryText(qsizetype size = 100 * 1024) {
    QString text;
    while (text.size() < size)
        text += QStringLiteral("Some words of an entry,&nbsp; with <b>tags</b> and a "
                               "<a href=\"x\">link</a> on a line of its own.\r\n");
    return text;
}

// The caret behind a space in the middle, so the typed space makes a pair.
int caretBehindMiddleSpace(const QString& text) {
    return static_cast<int>(text.indexOf(u' ', text.size() / 2)) + 1;
}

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

QApplication& application() {
    static int argc = 1;
    static char name[] = "editor_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void TypedSpaceInEntryEdit(benchmark::State& state) {
    application();
    const QString text = entryText(state.range(0) * 1024);
    test::ScriptedUi ui;
    tarrow::Tarrow tarrow;
    EntryEdit edit;
    EditorCommands commands(edit, ui, tarrow);
    EntryKeyboard keyboard(edit, commands);
    edit.setEvents(&keyboard);
    edit.resize(800, 600);
    edit.show();
    edit.setText(text);
    const int caret = caretBehindMiddleSpace(text);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        edit.setSelStart(caret);
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(&edit, &press);
        state.PauseTiming();
        edit.undo(); // back to the same text for the next round
        state.ResumeTiming();
    }
    if (edit.text() != text)
        state.SkipWithError("undo did not restore the entry");
}
BENCHMARK(TypedSpaceInEntryEdit)->Arg(100)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace
