// SPDX-License-Identifier: GPL-3.0-or-later
// Upload after one Add Entry on a ten-year blog, to a private sshd on loopback, beside a
// plain rsync of the same files as a person would type it. Before each run the server's
// copies of those files are put back as they were before the entry, so both send the
// same changes.
#include "SshServer.h"
#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/UploadList.h"
#include "publish/AddEntry.h"
#include "publish/PublishContext.h"
#include "settings/SettingsFile.h"
#include "testsupport/FixedClock.h"
#include "testsupport/ScriptedUi.h"
#include "upload/Uploader.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <tarrow/Tarrow.h>

#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <utime.h>

namespace {

using namespace inkwick;

void put(const QString& file, const QByteArray& bytes) {
    // QFile does not create missing folders, so the parent path is made first.
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + file.toStdString());
}

// A file that cannot be opened gives a null QByteArray; restoreServer() relies on that to tell a
// file the server did not have.
QByteArray get(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QCoreApplication keeps references to argc and argv, so they are static and declared before it,
// to live at least as long as it does.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "upload_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// True only if the program started, ended by itself within 60 seconds and returned 0. The
// arguments go to it without a shell, and relative paths among them count from folder.
bool run(const QString& program, const QStringList& args, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A blog of 120 month pages, a 300 KB index page and a full feed, on the server as it stood
// before today's entry; then one Add Entry, whose list is what both uploads send.
struct UploadBlog {
    UploadBlog() {
        application();
        // Fixes the process-wide default, so text formatted with it does not vary with the
        // machine's own locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        if (!server.problem().isEmpty())
            throw std::runtime_error(server.problem().toStdString());
        values.blog = dir.path();
        values.ap = dir.path();
        values.blogfolurl = QStringLiteral("https://blog.example.org");
        values.rsstitle = QStringLiteral("Field Notes");
        put(file("~blogentry.htm"), "<!--New blog entry-->\r\n<article id=\"{bookmark}\">\r\n"
                                    "<h3>{longdate}</h3>\r\n{blogentrytext}\r\n</article>\r\n");
        put(file("~index.php"), "<html><body><?php include 'header.php'; ?>\r\n<p>Updated "
                                "<!--lastupdated--><!--/lastupdated--></p>\r\n<!--New blog "
                                "entry-->\r\n</body></html>\r\n");
        put(file("~redirect.php"), "<?php header('Location: {indexpage}'); ?>\r\n");
        put(file("~header.php"), "<h1>{rsstitle}</h1><!--rssicon--><!--/rssicon-->\r\n");
        put(file("~footer.php"), "<footer></footer>\r\n");
        put(file("rss.png"), "png");
        put(file("blog.css"), "body{}");
        for (int y = 2017; y <= 2026; ++y) {
            // The month is padded to two digits: y = 2017 and m = 3 give 2017_03.php.
            for (int m = 1; m <= 12; ++m)
                put(file(QStringLiteral("%1_%2.php").arg(y).arg(m, 2, 10, QLatin1Char('0'))),
                    QByteArray(20000, 'm'));
        }
        // Replaces the page the loop has just written for the month under way, so it must come
        // after the loop.
        put(file("2026_12.php"), "<?php header('Location: index.php'); ?>\r\n");
        QByteArray entries;
        // Stops at the first whole article that reaches 307,200 bytes, so the page ends up
        // slightly over 300 KB.
        while (entries.size() < 300 * 1024)
            entries += "<article id=\"x\"><h3>An earlier day</h3><p>Text &amp; more text, "
                       "with <a href=\"2026_11.php\">a link</a>.</p></article>\r\n";
        put(file("index.php"), "<html><body>\r\n<p>Updated <!--lastupdated-->Monday<!--/"
                               "lastupdated--></p>\r\n<!--New blog entry-->\r\n" +
                                   entries + "</body></html>\r\n");
        // The same month as session.blogmonth below, so the entry belongs to a month that is
        // already recorded; change the two together.
        settings.SetValue(AddEntry::lastBlogMonthKey(), "2026_12");
        session.shortdate = QStringLiteral("20261217");
        session.ld[0] = QStringLiteral("Thursday 17");
        session.ld[1] = QStringLiteral("th");
        session.blogmonth = QStringLiteral("2026_12");
        session.blogmonthfull = QStringLiteral("December 2026");
        session.longdate = QStringLiteral("Thursday 17<sup>th</sup> December 2026");

        // The server has the blog as it was; then today's entry is published.
        remote = server.folder() + QStringLiteral("/www");
        QDir().mkpath(remote);
        // This copy must be made before Add Entry changes the local folder, or the server would
        // already hold the new pages and there would be nothing to send. The slash in "./" makes
        // rsync copy the folder's contents, not the folder itself. target() reads remote, which is
        // why that is set first.
        if (!run(QStringLiteral("rsync"), rsyncShell() << QStringLiteral("-a") << "./" << target(),
                 dir.path()))
            throw std::runtime_error("the blog could not be copied to the server");
        AddEntry add(ctx, {}, {});
        if (!add.run(QStringLiteral("<h4>Walking</h4>\r\n<p>The tide was out.</p>")).published)
            throw std::runtime_error("Add Entry did not publish");
        lines = uploads.lines();
        // The server's folder is on this machine, so its copies are read straight from disk.
        // Nothing has been uploaded since Add Entry ran, so they are still the old ones; a file
        // the entry created is stored as null.
        for (const QString& line : lines)
            before.insert(line, get(remote + QLatin1Char('/') + line));
    }

    QString file(const char* leaf) const { return values.blogFile(QLatin1String(leaf)); }
    QString file(const QString& leaf) const { return values.blogFile(leaf); }
    QString target() const {
        return server.user() + QStringLiteral("@127.0.0.1:") + remote + QStringLiteral("/");
    }
    // BatchMode makes ssh fail instead of asking for a password, which would hold up the run.
    QStringList sshOptions() const {
        return QStringList{QStringLiteral("-o"), QStringLiteral("BatchMode=yes"),
                           QStringLiteral("-p"), QString::number(server.port())} +
               server.clientOptions();
    }
    // rsync takes the remote shell as one argument and splits it at spaces itself, so no option in
    // it may contain an unquoted space.
    QStringList rsyncShell() const {
        return {QStringLiteral("-e"), QStringLiteral("ssh ") + sshOptions().join(QLatin1Char(' '))};
    }

    // The server's copies as before the entry, with an old time, so each run sends them.
    void restoreServer() {
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QString path = remote + QLatin1Char('/') + it.key();
            // Null marks a file that came with the entry. A previous run has uploaded it, so it is
            // removed again; before the first run it is not there, and the failed removal does not
            // matter.
            if (it.value().isNull()) {
                QFile::remove(path);
                continue;
            }
            put(path, it.value());
            // rsync skips a file whose size and modification time both match. put() has just
            // stamped the copy with the present time, so both times are set back to a fixed one
            // that differs from the local file's.
            const utimbuf old{1765000000, 1765000000};
            ::utime(QFile::encodeName(path).constData(), &old);
        }
    }

    test::SshServer server;
    QTemporaryDir dir;
    QString remote;
    PublicValues values;
    SessionValues session;
    UploadList uploads;
    SettingsFile settings;
    tarrow::Tarrow tarrow;
    // The same day as session.shortdate, 20261217, at 21:41:07; keep the two in step.
    test::FixedClock clock{2026, 12, 17, 21, 41, 7};
    test::ScriptedUi ui;
    // Members are initialised in the order they are declared, so this has to stay below those it
    // is built from.
    PublishContext ctx{values, session, uploads, settings, tarrow, clock, ui};
    QStringList lines;
    QMap<QString, QByteArray> before;
};

// Built on the first call and shared by both benchmarks, which call it ahead of their loops so
// that the setup is not timed. If the constructor throws, the next call tries again.
UploadBlog& blog() {
    static std::unique_ptr<UploadBlog> b = std::make_unique<UploadBlog>();
    return *b;
}

void UploadAfterAddEntry(benchmark::State& state) {
    UploadBlog& b = blog();
    UploadTools tools;
    // The port is not among these options: it goes with the destination below, whereas
    // sshOptions() adds it for plain rsync.
    tools.sshOptions = b.server.clientOptions();
    Uploader uploader(tools);
    const UploadJob job{b.values.blog, b.lines,
                        *UploadDestination::parse(b.server.user() + "@127.0.0.1:" + b.remote,
                                                  QString::number(b.server.port()))};
    for (auto _ : state) {
        // Putting the old copies back is left out of the measured time.
        state.PauseTiming();
        b.restoreServer();
        state.ResumeTiming();
        QEventLoop loop;
        UploadOutcome outcome;
        // Connected before start(), so the signal cannot be missed. With loop as the context
        // object the connection ends with each pass, and the lambda is not called later with
        // references to locals that are gone.
        QObject::connect(&uploader, &Uploader::finished, &loop, [&](const UploadOutcome& o) {
            outcome = o;
            loop.quit();
        });
        uploader.start(job);
        loop.exec();
        // A run that ends as Done but still carries a message counts as failed too.
        if (outcome.result != UploadOutcome::Result::Done || !outcome.message.isEmpty()) {
            state.SkipWithError(outcome.message.toStdString().c_str());
            break;
        }
    }
    state.counters["files"] = double(b.lines.size());
}

void PlainRsyncOfTheSameFiles(benchmark::State& state) {
    UploadBlog& b = blog();
    // The names in lines are relative to the blog folder, so run() is given that folder to work
    // in. The list is the one the Uploader's job gets.
    const QStringList args = b.rsyncShell() << QStringLiteral("-a") << b.lines << b.target();
    for (auto _ : state) {
        state.PauseTiming();
        b.restoreServer();
        state.ResumeTiming();
        if (!run(QStringLiteral("rsync"), args, b.values.blog)) {
            state.SkipWithError("rsync failed");
            break;
        }
    }
    state.counters["files"] = double(b.lines.size());
}

} // namespace

// Both use the same fixed count, so their figures rest on equally many uploads.
BENCHMARK(UploadAfterAddEntry)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(PlainRsyncOfTheSameFiles)->Unit(benchmark::kMillisecond)->Iterations(15);
