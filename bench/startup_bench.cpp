// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the whole program: from launching build/bin/inkwick until its main window is
// first exposed (the program reports that moment and its resident memory itself with
// INKWICK_STARTUP_PROBE set, and then closes), beside a bare Qt main window with six menus and a
// text box measured the same way in the same run; with a 1 MB entry, beside the bare window's
// text box loading the same file. Runs offscreen unless QT_QPA_PLATFORM says
// otherwise (run it with DISPLAY set and QT_QPA_PLATFORM=xcb under Xvfb for the real figure),
// on a blog folder and an entry under way in a throw-away home, so no prompt stands in the way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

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
        // CR LF, as the program saves the entry.
        const std::string line =
            "<p>A line of an entry, long enough to be like a real one.</p>\r\n";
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
    long idleKiB = -1; // once the work after the first frame has settled
    long afterPreviewKiB = -1;
    // The same moments, as PSS summed over the program and every helper it started.
    long idleTreeKiB = -1;
    long afterPreviewTreeKiB = -1;
    // With the probe "helper": once the helper has been left alone past its time, and the
    // previews after that (a new helper's, then the running one's), in milliseconds.
    long firstPreviewMs = -1;
    long laterTreeKiB = -1;
    long newHelperPreviewMs = -1;
    long runningHelperPreviewMs = -1;
    // With the probe "live": from each typed letter until the live preview showed it.
    std::vector<double> keyToTextMs;
};

// argument: given to the program on its command line (the bare window's file to load).
Run launch(const fs::path& program, const ThrowAwayHome& home, const char* probe,
           const std::string& argument = {}) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string command = std::string("INKWICK_STARTUP_PROBE=") + probe +
                                " QT_QPA_PLATFORM=" + (platform ? platform : "offscreen") +
                                " XDG_CONFIG_HOME=" + (home.root / "config").string() +
                                " XDG_STATE_HOME=" + (home.root / "state").string() + " '" +
                                program.string() + "'" +
                                (argument.empty() ? "" : " '" + argument + "'") + " 2>/dev/null";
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
        if (line.find("idle, resident") != std::string::npos) { // either program's
            run.idleKiB = numberAfter(line, "resident ");
            run.idleTreeKiB = numberAfter(line, "tree ");
        }
        if (line.find("70 s after the preview") != std::string::npos) {
            run.laterTreeKiB = numberAfter(line, "tree ");
        } else if (line.find("after the preview") != std::string::npos) {
            run.afterPreviewKiB = numberAfter(line, "resident ");
            run.afterPreviewTreeKiB = numberAfter(line, "tree ");
            run.firstPreviewMs = numberAfter(line, "shown in ");
        }
        if (line.find("live key to text") != std::string::npos)
            run.keyToTextMs.push_back(double(numberAfter(line, "text ")));
        if (line.find("next preview") != std::string::npos) {
            run.newHelperPreviewMs = numberAfter(line, "new helper in ");
            run.runningHelperPreviewMs = numberAfter(line, "running in ");
        }
    }
    ::pclose(out);
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// From launch until the window is first shown, in milliseconds; negative when it never was.
double timeToWindow(const fs::path& program, const ThrowAwayHome& home, const std::string& argument,
                    long* residentKiB) {
    const auto started = std::chrono::steady_clock::now();
    const Run run = launch(program, home, "1", argument);
    if (!run.shown)
        return -1;
    *residentKiB = run.residentKiB;
    return std::chrono::duration<double, std::milli>(run.at - started).count();
}

// The program and the bare window are launched in turn, each iteration one of each, so a
// busy moment of the machine falls on both alike. The iteration time is the program's; the
// counters hold both medians, their ratio and the median memory of each when first shown.
// entryBytes: the length of the entry under way, which the bare window's text box loads too.
void measureBesideBareWindow(benchmark::State& state, std::size_t entryBytes) {
    ThrowAwayHome home(0, entryBytes);
    const std::string entry =
        entryBytes ? (home.root / "state/inkwick/Inkwick.htm").string() : std::string();
    std::vector<double> program, bare, programKiB, bareKiB;
    bool bareFirst = false;
    for (auto _ : state) {
        long ownKiB = 0, peerKiB = 0;
        double own = 0, peer = 0;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == bareFirst)
                peer = timeToWindow(besideBench("bare_window"), home, entry, &peerKiB);
            else
                own = timeToWindow(besideBench("../bin/inkwick"), home, {}, &ownKiB);
        }
        bareFirst = !bareFirst;
        if (own < 0 || peer < 0) {
            state.SkipWithError("a window was never shown");
            return;
        }
        program.push_back(own);
        bare.push_back(peer);
        programKiB.push_back(double(ownKiB));
        bareKiB.push_back(double(peerKiB));
        state.SetIterationTime(own / 1000.0);
    }
    state.counters["program_median_ms"] = median(program);
    state.counters["bare_median_ms"] = median(bare);
    state.counters["ratio"] = median(program) / median(bare);
    state.counters["program_MiB"] = median(programKiB) / 1024.0;
    state.counters["bare_MiB"] = median(bareKiB) / 1024.0;
}

void BM_StartUpBesideBareWindow(benchmark::State& state) {
    measureBesideBareWindow(state, 0);
}

// The bare window's text box loads the same 1 MB entry file that the program restores.
void BM_StartUpWithA1MBEntryBesideBareWindow(benchmark::State& state) {
    measureBesideBareWindow(state, 1 << 20);
}

// A saved upload list of many files, alone: it must not slow start-up down by much.
void BM_StartUpWithLongUploadList(benchmark::State& state) {
    ThrowAwayHome home(static_cast<long>(state.range(0)), 0);
    long residentKiB = 0;
    for (auto _ : state) {
        const double ms = timeToWindow(besideBench("../bin/inkwick"), home, {}, &residentKiB);
        if (ms < 0) {
            state.SkipWithError("the window was never shown");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["resident_MiB"] = double(residentKiB) / 1024.0;
}

// The program's memory when first shown, when idle (the dictionary loaded), and once a preview
// has been shown and closed: the web engine lives in the helper, so the program itself should
// come back to where it was, while the whole tree (the program and its helpers, PSS summed)
// tells what the machine pays. Idle is set beside the bare window's, drawn and settled alike,
// holding the same entry. The argument is the entry's length: a line, or a writer's 1 MB.
void BM_MemoryAfterAPreview(benchmark::State& state) {
    const std::size_t entryBytes = std::size_t(state.range(0));
    ThrowAwayHome home(0, entryBytes);
    const std::string entry =
        entryBytes ? (home.root / "state/inkwick/Inkwick.htm").string() : std::string();
    for (auto _ : state) {
        const Run run = launch(besideBench("../bin/inkwick"), home, "preview");
        if (!run.shown || run.afterPreviewKiB < 0) {
            state.SkipWithError("the preview was never shown");
            return;
        }
        const Run bare = launch(besideBench("bare_window"), home, "preview", entry);
        state.counters["shown_MiB"] = double(run.residentKiB) / 1024.0;
        state.counters["idle_MiB"] = double(run.idleKiB) / 1024.0;
        state.counters["bare_idle_MiB"] = double(bare.idleKiB) / 1024.0;
        state.counters["idle_ratio"] = double(run.idleKiB) / double(bare.idleKiB);
        state.counters["after_preview_MiB"] = double(run.afterPreviewKiB) / 1024.0;
        state.counters["idle_tree_MiB"] = double(run.idleTreeKiB) / 1024.0;
        state.counters["bare_idle_tree_MiB"] = double(bare.idleTreeKiB) / 1024.0;
        state.counters["idle_tree_ratio"] = double(run.idleTreeKiB) / double(bare.idleTreeKiB);
        state.counters["after_preview_tree_MiB"] = double(run.afterPreviewTreeKiB) / 1024.0;
    }
}

// The preview helper left without a window ends, and the whole tree comes back to what it was
// before the first preview; the counters: the tree before the first preview, after it, and
// 70 s later, and what that costs the next preview (a new helper) beside the one after it
// (the helper running) and the very first.
void BM_PreviewHelperEndsAndStartsAgain(benchmark::State& state) {
    ThrowAwayHome home;
    for (auto _ : state) {
        const Run run = launch(besideBench("../bin/inkwick"), home, "helper");
        if (!run.shown || run.laterTreeKiB < 0 || run.newHelperPreviewMs < 0) {
            state.SkipWithError("the previews were never shown");
            return;
        }
        state.counters["before_tree_MiB"] = double(run.idleTreeKiB) / 1024.0;
        state.counters["after_preview_tree_MiB"] = double(run.afterPreviewTreeKiB) / 1024.0;
        state.counters["after_70s_tree_MiB"] = double(run.laterTreeKiB) / 1024.0;
        state.counters["first_preview_ms"] = double(run.firstPreviewMs);
        state.counters["new_helper_preview_ms"] = double(run.newHelperPreviewMs);
        state.counters["running_helper_preview_ms"] = double(run.runningHelperPreviewMs);
    }
}

// The live preview following a typed letter, in the real window when run under a display:
// from the key until the helper reports the new text in the page (the pause in typing the
// preview waits for, 300 ms, included; the page's painting after it not). The argument is the
// entry's length: 10 KB or a writer's 1 MB.
void BM_LivePreviewKeyToText(benchmark::State& state) {
    ThrowAwayHome home(0, std::size_t(state.range(0)));
    for (auto _ : state) {
        const Run run = launch(besideBench("../bin/inkwick"), home, "live");
        if (run.keyToTextMs.size() < 5) {
            state.SkipWithError("the live preview did not follow the typing");
            return;
        }
        state.counters["key_to_text_median_ms"] = median(run.keyToTextMs);
        state.counters["beyond_pause_median_ms"] = median(run.keyToTextMs) - 300;
    }
}

} // namespace

BENCHMARK(BM_StartUpBesideBareWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK(BM_StartUpWithA1MBEntryBesideBareWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);
BENCHMARK(BM_StartUpWithLongUploadList)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_MemoryAfterAPreview)
    ->Arg(0)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PreviewHelperEndsAndStartsAgain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LivePreviewKeyToText)
    ->Arg(10 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
