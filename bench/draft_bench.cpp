// SPDX-License-Identifier: GPL-3.0-or-later
// The draft saved while the person types (on the user-interface thread, every two seconds of
// steady typing) and read back at start-up, for an ordinary entry and a very long one.
#include "core/DraftSaver.h"
#include "core/EntryFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace inkwick;

namespace {

// The timer is never needed: every save here is asked for.
class NoTimer final : public DraftTimer {
public:
    void start(std::chrono::milliseconds) override {}
    void stop() override {}
    bool isActive() const override { return false; }
};

QString entryOf(qsizetype bytes) {
    const QString line = QStringLiteral("<p>Caf\u00e9 notes, a line of some length.</p>\r\n");
    return line.repeated(bytes / line.toUtf8().size() + 1);
}

// One save as the timer makes it: the text changed, so it is written and synced.
void BM_DraftSave(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Inkwick.htm"));
    QString text = entryOf(state.range(0));
    DraftSaver saver(
        {[&text] { return text; }, [&file](const QString& t) { writeEntryFile(t, file); }, {}},
        std::make_unique<NoTimer>());
    saver.start(std::nullopt);
    for (auto _ : state) {
        text[0] = text[0] == QLatin1Char('<') ? QLatin1Char('[') : QLatin1Char('<');
        if (!saver.saveNow()) {
            state.SkipWithError("the draft could not be saved");
            break;
        }
    }
}
BENCHMARK(BM_DraftSave)->Arg(10 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// A timer firing with nothing changed: the comparison with a fresh copy of the text, as the
// entry box hands out.
void BM_DraftUnchanged(benchmark::State& state) {
    const QString text = entryOf(state.range(0));
    DraftSaver saver(
        {[&text] { return QString(text.constData(), text.size()); }, [](const QString&) {}, {}},
        std::make_unique<NoTimer>());
    saver.start(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(saver.saveNow());
}
BENCHMARK(BM_DraftUnchanged)->Arg(10 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// Start-up reading a draft, UTF-8 or with Latin-1 bytes among it.
void BM_DecodeDraft(benchmark::State& state) {
    QByteArray bytes = entryOf(1 << 20).toUtf8();
    if (state.range(0))
        bytes[10] = '\xe9';
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeEntryText(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeDraft)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
