// SPDX-License-Identifier: GPL-3.0-or-later
// PT2HTML and HTML2PT on an entry-sized text of 64 KB.
#include <tarrow/Tarrow.h>

#include <benchmark/benchmark.h>

#include <QString>

namespace {

constexpr qsizetype textSize = 64 * 1024;

// Plain text as people type it: paragraphs with CR LF, runs of spaces, tabs in lists, and
// the characters that need references.
QString plainText() {
    const QString paragraphs[] = {
        QStringLiteral("Dear diary,  today we went to \"The Fish & Chips\" at the harbour.\r\n"),
        QStringLiteral("\tItem one:\t3 < 4,   and 5 > 2    (mostly)\r\n"),
        QStringLiteral("It's a long walk;  the weather was fine & warm.     Really.\r\n\r\n"),
        QStringLiteral("Code: if (a < b && c > d) { x = \"y\"; }\r\n"),
        QStringLiteral("Just an ordinary sentence without anything special in it at all.\r\n"),
    };
    QString text;
    for (int i = 0; text.size() < textSize; ++i)
        text += paragraphs[i % std::size(paragraphs)];
    text.truncate(textSize);
    return text;
}

void PT2HTML_64KB(benchmark::State& state) {
    const tarrow::Tarrow tarrow{};
    const QString text = plainText();
    for (auto _ : state)
        benchmark::DoNotOptimize(tarrow.PT2HTML(text, true));
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}

void HTML2PT_64KB(benchmark::State& state) {
    const tarrow::Tarrow tarrow{};
    QString html = tarrow.PT2HTML(plainText() + plainText(), true);
    html.truncate(textSize);
    for (auto _ : state)
        benchmark::DoNotOptimize(tarrow.HTML2PT(html));
    state.SetBytesProcessed(state.iterations() * html.size() * qsizetype(sizeof(QChar)));
}

} // namespace

BENCHMARK(PT2HTML_64KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(HTML2PT_64KB)->Unit(benchmark::kMicrosecond);
