// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the whole program: from launching build/bin/inkwick until its main window is
// first exposed (the program reports that moment and its resident memory itself with
// INKWICK_STARTUP_PROBE set, and then closes), beside a bare Qt main window with six menus and a
// text box measured the same way in the same run. Runs offscreen unless QT_QPA_PLATFORM says
// otherwise (run it with DISPLAY set and QT_QPA_PLATFORM=xcb under Xvfb for the real figure),
// on a blog folder and an entry under way in a throw-away home, so no prompt stands in the way.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct ThrowAwayHome {
    fs::path root;
    // uploads: how many files the saved list holds (a blog never uploaded has many);
    // entryBytes: how long the entry under way is.
    explicit ThrowAwayHome(long uploads = 0, std::size_t entryBytes = 0) {
        char pattern[] = "/tmp/inkwick-startup-XXXXXX";
        root = ::mkdtemp(pattern);
        fs::create_directories(root / "config/inkwick");
        fs::create_directories(root / "state/inkwick");
        fs::create_directories(root / "blog");
        std::ofstream settings(root / "config/inkwick/Inkwick.dat");
        settings << R"({"blog": ")" << (root / "blog").string() << R"(", "shortdate": "20261201")"
                 << R"(, "Uploads": ")" << uploads << '"';
        for (long i = 1; i <= uploads; ++i)
            settings << R"(, "Upload)" << i << R"(": "2026_12_01_)" << i << R"(.jpg")";
        settings << "}";
        std::ofstream entry(root / "state/inkwick/Inkwick.htm");
        entry << "an entry under way";
        const std::string line = "<p>A line of an entry, long enough to be like a real one.</p>\n";
        for (std::size_t written = 0; written < entryBytes; written += line.size())
            entry << line;
    }
    ~ThrowAwayHome() { fs::remove_all(root); }
};

fs::path besideBench(const char* relative) {
    return fs::read_symlink("/proc/self/exe").parent_path() / relative;
}

// The number after `key` in the line, or -1.
long numberAfter(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key);
    return at == std::string::npos ? -1 : std::atol(line.c_str() + at + key.size());
}

struct Run {
    bool shown = false;
    std::chrono::steady_clock::time_point at;
    long residentKiB = -1;
    long afterPreviewKiB = -1;
};

Run launch(const fs::path& program, const ThrowAwayHome& home, const char* probe) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string command = std::string("INKWICK_STARTUP_PROBE=") + probe +
                                " QT_QPA_PLATFORM=" + (platform ? platform : "offscreen") +
                                " XDG_CONFIG_HOME=" + (home.root / "config").string() +
                                " XDG_STATE_HOME=" + (home.root / "state").string() + " '" +
                                program.string() + "' 2>/dev/null";
    Run run;
    FILE* out = ::popen(command.c_str(), "r");
    if (!out)
        return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out)) {
        const std::string line(buffer);
        if (line.find("shown after") != std::string::npos) {
            run.at = std::chrono::steady_clock::now();
            run.shown = true;
            run.residentKiB = numberAfter(line, "resident ");
        }
        if (line.find("after the preview") != std::string::npos)
            run.afterPreviewKiB = numberAfter(line, "resident ");
    }
    ::pclose(out);
    return run;
}

void measureStartUp(benchmark::State& state, const fs::path& program, long uploads,
                    std::size_t entryBytes) {
    ThrowAwayHome home(uploads, entryBytes);
    double resident = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const Run run = launch(program, home, "1");
        if (!run.shown) {
            state.SkipWithError("the window was never shown");
            return;
        }
        resident += double(run.residentKiB);
        state.SetIterationTime(std::chrono::duration<double>(run.at - started).count());
    }
    state.counters["resident_MiB"] = resident / double(state.iterations()) / 1024.0;
}

void BM_StartUpUntilWindowShown(benchmark::State& state) {
    measureStartUp(state, besideBench("../bin/inkwick"), static_cast<long>(state.range(0)), 0);
}

void BM_StartUpWithA1MBEntry(benchmark::State& state) {
    measureStartUp(state, besideBench("../bin/inkwick"), 0, 1 << 20);
}

void BM_BareMainWindowUntilShown(benchmark::State& state) {
    measureStartUp(state, besideBench("bare_window"), 0, 0);
}

// The program's memory when idle, and again once a preview has been shown and closed: the web
// engine lives in the helper, so the program itself should come back to where it was.
void BM_MemoryAfterAPreview(benchmark::State& state) {
    ThrowAwayHome home;
    for (auto _ : state) {
        const Run run = launch(besideBench("../bin/inkwick"), home, "preview");
        if (!run.shown || run.afterPreviewKiB < 0) {
            state.SkipWithError("the preview was never shown");
            return;
        }
        state.counters["idle_MiB"] = double(run.residentKiB) / 1024.0;
        state.counters["after_preview_MiB"] = double(run.afterPreviewKiB) / 1024.0;
    }
}

} // namespace

BENCHMARK(BM_StartUpUntilWindowShown)
    ->Arg(0)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_BareMainWindowUntilShown)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_StartUpWithA1MBEntry)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MemoryAfterAPreview)->Unit(benchmark::kMillisecond)->Iterations(1);
