// SPDX-License-Identifier: GPL-3.0-or-later
// Upload of a 1,000-file blog to each local server beside the tool alone doing the same copy:
// into a git working copy pushed to a bare repository (against git add, commit and push of
// the same files), and through rclone to WebDAV, SFTP and S3 servers on loopback (against one
// rclone copy of the blog folder). Before each run the destination is made new, so both send
// every file. Wall-clock time: the work is done by child processes.
#include "GitSite.h"
#include "RcloneServer.h"
#include "upload/UploadTools.h"
#include "upload/Uploader.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace inkwick;

// QCoreApplication keeps references to argc and argv for its whole life, so both are static like
// the application itself. The first call builds it; later calls return the same object.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "destinations_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// QFile does not create missing folders, so the path is made first; this is how "pages" and "pics"
// come into being.
void put(const QString& file, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + file.toStdString());
}

// True only if the program started, ended by itself within five minutes and returned 0. An empty
// folder leaves the working directory as it is.
bool run(const QString& program, const QStringList& args, const QString& folder = {}) {
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.setProcessEnvironment(UploadTools::environment()); // no GIT_DIR of the caller's
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Ten years of month pages and more pages beside them, pictures in a folder, the style
// sheet, the index page and the feed: 1,000 files, 14 MB.
struct ThousandFiles {
    ThousandFiles() {
        // Each benchmark calls blog() before it makes an Uploader or starts a process, so the
        // application exists by then.
        application();
        for (int y = 2017; y <= 2026; ++y) {
            for (int m = 1; m <= 12; ++m)
                add(QStringLiteral("%1_%2.php").arg(y).arg(m, 2, 10, QLatin1Char('0')),
                    QByteArray(20000, char('a' + m)));
        }
        // The bound counts the 120 month pages already listed, so this adds 777 pages; the 100
        // pictures and three single files below bring the list to 1,000.
        for (int i = 0; lines.size() < 897; ++i)
            add(QStringLiteral("pages/page%1.php").arg(i), QByteArray(6000, char('a' + i % 26)));
        for (int i = 0; i < 100; ++i) {
            QByteArray picture(60000, Qt::Uninitialized);
            // The offset i gives every picture different bytes: picture 0 starts with 0, picture
            // 99 with 99. Pages do repeat, page0 and page26 being alike. The loop fills the whole
            // array, which starts uninitialised.
            for (qsizetype k = 0; k < picture.size(); ++k)
                picture[k] = char((k * 7919 + i) % 251);
            add(QStringLiteral("pics/2026%1a.jpg").arg(i, 4, 10, QLatin1Char('0')), picture);
        }
        add(QStringLiteral("blog.css"), "body{}");
        add(QStringLiteral("index.php"), QByteArray(300000, 'i'));
        add(QStringLiteral("rss.xml"), QByteArray(40000, 'r'));
    }
    // The list holds names relative to the folder, such as "pics/20260007a.jpg", because an
    // UploadJob takes the folder and the names separately.
    void add(const QString& name, const QByteArray& bytes) {
        put(dir.filePath(name), bytes);
        lines << name;
    }

    QTemporaryDir dir;
    QStringList lines;
};

// Written once, on the first call, and shared by all the benchmarks, which fetch it before their
// timed loops. They must leave the files unchanged.
ThousandFiles& blog() {
    static std::unique_ptr<ThousandFiles> b = std::make_unique<ThousandFiles>();
    return *b;
}

// Turns the uploader's signal into a blocking call: a local event loop runs until finished
// arrives. The signal has to come while that loop runs, since quit() before exec() has no effect.
bool upload(Uploader& uploader, const UploadJob& job, benchmark::State& state) {
    QEventLoop loop;
    UploadOutcome outcome;
    const auto c =
        QObject::connect(&uploader, &Uploader::finished, &loop, [&](const UploadOutcome& o) {
            outcome = o;
            loop.quit();
        });
    uploader.start(job);
    loop.exec();
    // The uploader outlives this call and is used again in the next round, while the slot refers
    // to locals that end here.
    QObject::disconnect(c);
    // A message counts as a failure even when the result is Done.
    if (outcome.result != UploadOutcome::Result::Done || !outcome.message.isEmpty()) {
        state.SkipWithError(outcome.message.toStdString().c_str());
        return false;
    }
    return true;
}

void GitUploadOfTheBlog(benchmark::State& state) {
    ThousandFiles& b = blog();
    Uploader uploader;
    for (auto _ : state) {
        state.PauseTiming();
        auto site = std::make_unique<test::GitSite>();
        // Built anew in each round because the destination contains the path of that round's site.
        UploadJob job{b.dir.path(), b.lines,
                      *UploadDestination::parse(QStringLiteral("git: ") + site->work(), {})};
        state.ResumeTiming();
        // SkipWithError does not leave a range-for loop by itself, so the caller has to break.
        if (!upload(uploader, job, state))
            break;
        state.PauseTiming();
        // Destroyed while the clock is paused; left to the end of the loop body, the clean-up
        // would be timed.
        site.reset();
        state.ResumeTiming();
    }
    state.counters["files"] = double(b.lines.size());
}

void GitAddCommitPushAlone(benchmark::State& state) {
    ThousandFiles& b = blog();
    for (auto _ : state) {
        state.PauseTiming();
        auto site = std::make_unique<test::GitSite>();
        state.ResumeTiming();
        // The "/." copies the folder's contents into the working copy, not the folder itself. The
        // copying is timed too, and the first step to fail stops the rest.
        if (!run(QStringLiteral("cp"), {QStringLiteral("-a"), b.dir.path() + "/.", site->work()}) ||
            !run(QStringLiteral("git"), {"-C", site->work(), "add", "-A"}) ||
            !run(QStringLiteral("git"), {"-C", site->work(), "commit", "-q", "-m", "Add"}) ||
            !run(QStringLiteral("git"), {"-C", site->work(), "push", "-q"})) {
            state.SkipWithError("git failed");
            break;
        }
        state.PauseTiming();
        site.reset();
        state.ResumeTiming();
    }
    state.counters["files"] = double(b.lines.size());
}

// Keeps the server while the kind stays the same and replaces it otherwise, so a returned
// reference holds only until a call with another kind.
test::RcloneServer& server(test::RcloneServer::Kind kind) {
    // One server, and its RCLONE_CONFIG, at a time.
    static std::unique_ptr<test::RcloneServer> s;
    static test::RcloneServer::Kind running = kind;
    if (!s || running != kind) {
        // The old server must be gone before the new one starts; assignment alone would build the
        // new one first.
        s.reset();
        application();
        s = std::make_unique<test::RcloneServer>(kind);
        running = kind;
        if (!s->problem().isEmpty())
            throw std::runtime_error(s->problem().toStdString());
    }
    qputenv("RCLONE_CONFIG", s->config().toLocal8Bit());
    return *s;
}

// The result is not checked, so a round goes on even if there was nothing to purge.
void emptyRemote(const test::RcloneServer& s) {
    run(QStringLiteral("rclone"), {"purge", "--", s.target(QStringLiteral("bench"))});
}

void RcloneUploadOfTheBlog(benchmark::State& state) {
    ThousandFiles& b = blog();
    const auto kind = test::RcloneServer::Kind(state.range(0));
    test::RcloneServer& s = server(kind);
    Uploader uploader;
    // One job serves every round, since the target stays the same and only its contents are
    // purged.
    UploadJob job{b.dir.path(), b.lines,
                  *UploadDestination::parse("rclone: " + s.target(QStringLiteral("bench")), {})};
    job.indexPage = QStringLiteral("index.php");
    for (auto _ : state) {
        state.PauseTiming();
        emptyRemote(s);
        state.ResumeTiming();
        if (!upload(uploader, job, state))
            break;
    }
    state.counters["files"] = double(b.lines.size());
}

void RcloneCopyAlone(benchmark::State& state) {
    ThousandFiles& b = blog();
    test::RcloneServer& s = server(test::RcloneServer::Kind(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        emptyRemote(s);
        state.ResumeTiming();
        // Starts a new rclone process in each round, so its start-up is part of the measured time.
        if (!run(QStringLiteral("rclone"),
                 {"copy", "--", b.dir.path(), s.target(QStringLiteral("bench"))})) {
            state.SkipWithError("rclone copy failed");
            break;
        }
    }
    state.counters["files"] = double(b.lines.size());
}

} // namespace

// The fixed count keeps the library from choosing its own number of rounds.
BENCHMARK(GitUploadOfTheBlog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(GitAddCommitPushAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// 0 WebDAV, 1 SFTP, 2 S3; each pair runs against the same server.
BENCHMARK(RcloneUploadOfTheBlog)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Arg(0);
// Keep the pairs together: in this order server() starts three servers, while listing all uploads
// before all copies would start six.
BENCHMARK(RcloneCopyAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(0);
BENCHMARK(RcloneUploadOfTheBlog)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Arg(1);
BENCHMARK(RcloneCopyAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(1);
BENCHMARK(RcloneUploadOfTheBlog)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Arg(2);
BENCHMARK(RcloneCopyAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(2);
