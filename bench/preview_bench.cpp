// SPDX-License-Identifier: GPL-3.0-or-later
// The live preview following an edit: from handing the helper the page of the changed entry
// until it reports the new text in the window, for entries of 10 KB and 1 MB, put into the
// page shown (argument 0) or loaded as a new page (1, as every update was before). The
// debounce before the update and the painting after it are not in the figure. Runs offscreen
// unless QT_QPA_PLATFORM says otherwise (QT_QPA_PLATFORM=xcb with DISPLAY set under Xvfb for
// the real window).
#include "preview/PreviewClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace {

using inkwick::PreviewClient;

QApplication& application() {
    static int argc = 1;
    static char name[] = "preview_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// The live page as the program makes it, around an entry of about `size` characters.
QString livePage(qsizetype size, const QString& title, const QString& last) {
    QString entry;
    while (entry.size() < size)
        entry += QStringLiteral("<p>A line of an entry, long enough to be like a real one, with "
                                "<b>tags</b> and a <a href=\"x.htm\">link</a>.</p>\r\n");
    entry += QStringLiteral("<p>") + last + QStringLiteral("</p>");
    return QStringLiteral("<!DOCTYPE html>\r\n<html><head>\r\n<meta charset=\"utf-8\">\r\n"
                          "<title>%1</title>\r\n</head>\r\n<body>\r\n<h3>Monday 4th January "
                          "2027</h3>\r\n%2\r\n</body></html>")
        .arg(title, entry);
}

// Waits for the helper's next word that the live window shows its page; false after 60 s.
bool waitForLive(PreviewClient& client) {
    QEventLoop loop;
    bool shown = false;
    QObject::connect(&client, &PreviewClient::liveLoaded, &loop, [&](bool ok) {
        shown = ok;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return shown;
}

void LiveUpdate(benchmark::State& state) {
    application();
    const qsizetype size = state.range(0) * 1024;
    const bool whole = state.range(1) != 0;
    PreviewClient client;
    const QUrl base = QUrl::fromLocalFile(QStringLiteral("/tmp/"));
    const QRect place(0, 0, 800, 600);
    client.showLive(livePage(size, QStringLiteral("Blog"), QStringLiteral("first")), base, 0,
                    place);
    if (!waitForLive(client)) {
        state.SkipWithError("the live window never showed its page");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        // A new title changes the page outside its body: it can only be loaded whole.
        const QString title = whole ? QStringLiteral("Blog %1").arg(round) : QStringLiteral("Blog");
        const QString page = livePage(size, title, QStringLiteral("typed %1").arg(round));
        client.showLive(page, base, 0, place);
        if (!waitForLive(client)) {
            state.SkipWithError("the live window did not follow");
            return;
        }
    }
}
BENCHMARK(LiveUpdate)
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
