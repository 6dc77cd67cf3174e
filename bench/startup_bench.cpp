// Start-up time of the whole program: from launching build/bin/inkwick until its main window
// is first exposed (the program reports that moment itself with INKWICK_STARTUP_PROBE set and
// then closes). Runs offscreen unless QT_QPA_PLATFORM says otherwise, on a blog folder and an
// entry under way in a throw-away home, so no prompt stands in the way.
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
    // uploads: how many files the saved list holds (a blog never uploaded has many).
    explicit ThrowAwayHome(long uploads) {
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
        std::ofstream(root / "state/inkwick/Inkwick.htm") << "an entry under way";
    }
    ~ThrowAwayHome() { fs::remove_all(root); }
};

fs::path program() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "../bin/inkwick";
}

void BM_StartUpUntilWindowShown(benchmark::State& state) {
    ThrowAwayHome home(static_cast<long>(state.range(0)));
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string command = "INKWICK_STARTUP_PROBE=1 QT_QPA_PLATFORM=" +
                                std::string(platform ? platform : "offscreen") +
                                " XDG_CONFIG_HOME=" + (home.root / "config").string() +
                                " XDG_STATE_HOME=" + (home.root / "state").string() + " '" +
                                program().string() + "' 2>/dev/null";
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) {
            state.SkipWithError("the program could not be started");
            return;
        }
        char line[256];
        bool shown = false;
        std::chrono::steady_clock::time_point at;
        while (std::fgets(line, sizeof line, out)) {
            if (std::string(line).find("shown after") != std::string::npos) {
                at = std::chrono::steady_clock::now();
                shown = true;
            }
        }
        ::pclose(out);
        if (!shown) {
            state.SkipWithError("the main window was never shown");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(at - started).count());
    }
}

} // namespace

BENCHMARK(BM_StartUpUntilWindowShown)
    ->Arg(0)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
