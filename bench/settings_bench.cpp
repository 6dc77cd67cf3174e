// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shut-down with a long upload list: loading and saving the whole session.
#include "core/UploadList.h"
#include "settings/Session.h"
#include "settings/SettingsFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace inkwick;

namespace {

// A session as a long-running blog would leave it: every key, and uploadItems files to
// upload (1,000 for a blog uploaded now and then, 100,000 for one never uploaded).
Session::Snapshot makeSnapshot(const QTemporaryDir& dir, int uploadItems) {
    Session::Snapshot s;
    s.values.datfile = dir.filePath("Inkwick.dat");
    s.values.htmfile = dir.filePath("Inkwick.htm");
    s.values.rsstitle = QStringLiteral("Notes from the workshop \u2013 \u4E2D\u6587");
    s.session = {"20261217",
                 "Thursday 17th December 2026",
                 "2026_12",
                 "December 2026",
                 {"Thursday 17", "th"}};
    // The number keeps the names apart: i = 0 gives 2026_12_17_0_picture_thumbnail.jpg, and a
    // count of 0 leaves the list empty.
    for (int i = 0; i < uploadItems; ++i)
        s.uploads << QStringLiteral("2026_12_17_%1_picture_thumbnail.jpg").arg(i);
    // 33 characters, CR LF included, repeated 300 times make 9,900. The entry has this size
    // whatever uploadItems is, so runs with different counts differ in the list alone.
    s.entryText = QStringLiteral("<p>An entry of some length.</p>\r\n").repeated(300);
    s.picSizeIndex = 1;
    s.entryStepReached = true;
    return s;
}

void BM_LoadSession(benchmark::State& state) {
    QTemporaryDir dir;
    const Session::Snapshot snapshot = makeSnapshot(dir, static_cast<int>(state.range(0)));
    SettingsFile writer;
    // The loop reads this file back, so it has to be written first; the cost stays out of the
    // figures, as timing starts with the loop.
    if (!Session::save(writer, snapshot).ok()) {
        state.SkipWithError("could not write the settings file");
        return;
    }
    for (auto _ : state) {
        // New objects in each pass, so a load does not start from what an earlier one filled in;
        // building and destroying them is part of the measured time.
        SettingsFile settings;
        settings.LoadFile(snapshot.values.datfile);
        PublicValues values;
        SessionValues session;
        UploadList uploads;
        EditorLook look;
        std::optional<int> pic;
        Session::load(settings, values, session, uploads, look, pic);
        benchmark::DoNotOptimize(uploads.size());
    }
}
BENCHMARK(BM_LoadSession)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_SaveSession(benchmark::State& state) {
    QTemporaryDir dir;
    const Session::Snapshot snapshot = makeSnapshot(dir, static_cast<int>(state.range(0)));
    SettingsFile settings;
    // The folder is new, so there is no file at this path yet. One SettingsFile serves all the
    // passes, so whatever state a save leaves in it is there for the next.
    settings.LoadFile(snapshot.values.datfile);
    for (auto _ : state) {
        if (!Session::save(settings, snapshot).ok()) {
            state.SkipWithError("could not save");
            break;
        }
    }
}
BENCHMARK(BM_SaveSession)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
