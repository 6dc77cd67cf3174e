// SPDX-License-Identifier: GPL-3.0-or-later
// Add Entry to Blog on a large blog folder: ten years of month pages, an index page of 30 KB,
// 300 KB or 3 MB (the argument, in KB) and a full feed. Each runs twice: "shm" in /dev/shm
// (memory, where only the program's own work counts) and "disk" beside the benchmark program,
// on the build folder's file system (where the syncs reach a real device). Each iteration puts
// the folder back as it was before timing again; on disk what it puts back is synced first, so
// no iteration pays for the writeback of the last. WriteLimit* write the same files with the
// same bytes the plain way (a temporary file, a data sync and a rename each, one folder
// sync), the least any safe publishing can cost. TransactionFloor* do what Add Entry's
// transaction cannot do without, and nothing else: check the templates, read the five files an
// entry is made from, and write the limit's bytes through the journaled transaction; what
// Add Entry takes beyond it is the making of the pages and the feed. AddEntryNewMonthStatic is the
// first entry of a month with static pages (extension htm): every one of the 120 month pages gets
// the new navigation written into it.
#include "core/FileBytes.h"
#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/UploadList.h"
#include "publish/AddEntry.h"
#include "publish/BlogFolder.h"
#include "publish/PublishContext.h"
#include "publish/RssFeed.h"
#include "publish/Transaction.h"
#include "settings/SettingsFile.h"
#include "testsupport/FixedClock.h"
#include "testsupport/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <tarrow/Tarrow.h>

#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

using namespace inkwick;

// Where the blog folder is made.
enum class Where { Shm, Disk };

QString rootOf(Where where) {
    if (where == Where::Shm)
        return QStringLiteral("/dev/shm");
    return QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

void put(const QString& file, const QByteArray& bytes, bool synced = false) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
        !f.flush() || (synced && ::fsync(f.handle()) != 0))
        throw std::runtime_error("cannot write " + file.toStdString());
}

void syncPath(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        throw std::runtime_error("cannot sync " + path.toStdString());
    ::close(fd);
}

QByteArray get(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.toStdString());
    return f.readAll();
}

// An entry of about 1.5 KB with links, a picture and character references.
QString sampleEntry() {
    QString text = QStringLiteral("<h4>Walking the coast</h4>\r\n");
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("<p>The tide was out &amp; the sand went on for miles; see "
                               "<a href=\"2026_11.php#x\">last month</a>.</p>\r\n");
    return text + QStringLiteral("<img src=\"2026_12_17_1.jpg\" alt=\"shore\">\r\n");
}

struct BenchBlog {
    BenchBlog(int indexKilobytes, Where where, const QString& pageExt = QStringLiteral("php"))
        : dir(rootOf(where) + QStringLiteral("/inkwick-bench-XXXXXX")), ext(pageExt),
          onDisk(where == Where::Disk) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        if (!dir.isValid())
            throw std::runtime_error("no folder in " + rootOf(where).toStdString());
        values.blog = dir.path();
        values.ap = dir.path(); // every template is in place: nothing is copied
        values.blogfolurl = QStringLiteral("https://blog.example.org");
        values.rsstitle = QStringLiteral("Field Notes");
        values.rssentries = 20;
        values.ext = ext;

        put(file("~blogentry.htm"), "<!--New blog entry-->\r\n<article id=\"{bookmark}\">\r\n"
                                    "<h3>{longdate}</h3>\r\n{blogentrytext}\r\n</article>\r\n");
        put(file("~index.php"),
            "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head><meta charset=\"utf-8\">"
            "<title>{blogmonthfull}</title></head>\r\n<body>\r\n"
            "<?php include 'header.php'; ?>\r\n<main data-month=\"{blogmonth}\">\r\n"
            "<p>Updated <!--lastupdated--><!--/lastupdated--></p>\r\n<!--New blog entry-->\r\n"
            "</main>\r\n<?php include 'blognav.htm'; ?>\r\n<p>&copy; {currentyear} "
            "<!--rsstitle--></p>\r\n<?php include 'footer.php'; ?>\r\n</body>\r\n</html>\r\n");
        put(file("~redirect.php"), "<?php header('Location: {indexpage}'); ?>\r\n");
        put(file("~header.php"), "<h1>{rsstitle}</h1><!--rssicon--><!--/rssicon-->\r\n");
        put(file("~footer.php"), "<footer></footer>\r\n");
        put(file("rss.png"), "png");
        put(file("blog.css"), "body{}");

        // Ten years of month pages, 2017_01 to 2026_12, the last the current redirect page.
        // Static ones carry last month's header, navigation and footer between markers.
        monthPage = ext == QLatin1String("php")
                        ? QByteArray(20000, 'm')
                        : "<!--inkwick:header-->\r\n<h1>Old</h1>\r\n<!--/inkwick:header-->\r\n" +
                              QByteArray(20000, 'm') +
                              "<!--inkwick:nav-->\r\n<p>Old</p>\r\n<!--/inkwick:nav-->\r\n"
                              "<!--inkwick:footer-->\r\n<footer></footer>\r\n"
                              "<!--/inkwick:footer-->\r\n";
        for (int y = 2017; y <= 2026; ++y) {
            for (int m = 1; m <= 12; ++m)
                monthPages
                    << QStringLiteral("%1_%2.%3").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(ext);
        }
        for (const QString& leaf : monthPages)
            put(file(leaf), monthPage);
        redirect = "<?php header('Location: index." + ext.toLatin1() + "'); ?>\r\n";
        put(file(page("2026_12")), redirect);

        // An index page of this month's entries.
        QByteArray entries;
        const QByteArray one = "<article id=\"x\">\r\n<h3>An earlier day</h3>\r\n" +
                               sampleEntry().toLatin1() + "</article>\r\n";
        while (entries.size() < indexKilobytes * 1024)
            entries += one;
        index = "<!DOCTYPE html>\r\n<html><body>\r\n<p>Updated <!--lastupdated-->Monday 14 "
                "December 2026 08:00:00 AM<!--/lastupdated--></p>\r\n<!--New blog entry-->\r\n" +
                entries + "</body></html>\r\n";
        put(file(page("index")), index);

        // A full feed of 99 items, made the way entries make it.
        startEntry(QDate(2026, 12, 17));
        RssFeed feed(ctx);
        for (int i = 0; i < RssFeed::maxItems; ++i) {
            QString summary = sampleEntry().left(708) + QStringLiteral("...");
            feed.GenXML(summary, QStringLiteral("Day %1").arg(i), QStringLiteral("day_%1").arg(i));
            clock.advance(60);
        }
        rss = get(file("rss.xml"));
        settings.SetValue(AddEntry::lastBlogMonthKey(), "2026_12");
        for (const QString& leaf : QDir(values.blog).entryList(QDir::Files | QDir::Hidden))
            before.insert(leaf, get(file(leaf)));
    }

    QString file(const char* leaf) const { return values.blogFile(QLatin1String(leaf)); }
    QString file(const QString& leaf) const { return values.blogFile(leaf); }
    QString page(const char* name) const { return QLatin1String(name) + QLatin1Char('.') + ext; }

    void startEntry(const QDate& day) {
        clock.set(QDateTime(day, QTime(21, 41, 7)));
        const QLocale en = QLocale();
        session.shortdate = day.toString(QStringLiteral("yyyyMMdd"));
        session.ld[0] = en.dayName(day.dayOfWeek()) + QLatin1Char(' ') + QString::number(day.day());
        session.ld[1] = QStringLiteral("th");
        session.blogmonth = day.toString(QStringLiteral("yyyy_MM"));
        session.blogmonthfull =
            en.monthName(day.month()) + QLatin1Char(' ') + QString::number(day.year());
        session.longdate = session.ld[0] + QStringLiteral("<sup>th</sup> ") + session.blogmonthfull;
    }

    // The whole folder and the settings as they stood before the timed command: every file
    // a command changed (pages, navigation, header, footer, feed) put back, every file it made
    // removed, so each iteration times the same work.
    void restore() {
        const QStringList now = QDir(values.blog).entryList(QDir::Files | QDir::Hidden);
        for (const QString& leaf : now) {
            if (!before.contains(leaf))
                QFile::remove(file(leaf));
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!now.contains(it.key()) || get(file(it.key())) != it.value())
                put(file(it.key()), it.value(), onDisk);
        }
        if (onDisk)
            syncPath(values.blog);
        settings.SetValue(AddEntry::lastBlogMonthKey(), "2026_12");
        uploads.clear();
    }

    QTemporaryDir dir;
    QString ext;
    bool onDisk;
    QStringList monthPages;
    QByteArray monthPage;
    PublicValues values;
    SessionValues session;
    UploadList uploads;
    SettingsFile settings;
    tarrow::Tarrow tarrow;
    test::FixedClock clock{2026, 12, 17};
    test::ScriptedUi ui;
    PublishContext ctx{values, session, uploads, settings, tarrow, clock, ui};
    QByteArray index;
    QByteArray rss;
    QByteArray redirect;
    QMap<QString, QByteArray> before; // every file of the folder, by leaf
};

void runAddEntry(benchmark::State& state, Where where, const QDate& day,
                 const QString& ext = QStringLiteral("php"),
                 RssFeed::Method feed = RssFeed::Method::Best) {
    BenchBlog blog(static_cast<int>(state.range(0)), where, ext);
    blog.startEntry(day);
    const QString entry = sampleEntry();
    for (auto _ : state) {
        state.PauseTiming();
        blog.restore();
        state.ResumeTiming();
        AddEntry command(blog.ctx, {}, {});
        command.setFeedMethod(feed);
        const AddEntryResult result = command.run(entry);
        benchmark::DoNotOptimize(result.published);
        if (!result.published || !blog.ui.messages.isEmpty()) {
            state.SkipWithError("Add Entry did not publish");
            break;
        }
    }
}

// The files one Add Entry writes, with their bytes (read after a first Add Entry), by leaf.
QList<QPair<QString, QByteArray>> writtenFiles(BenchBlog& blog) {
    if (!AddEntry(blog.ctx, {}, {}).run(sampleEntry()).published)
        return {};
    QList<QPair<QString, QByteArray>> files;
    for (const QString& leaf : blog.uploads.lines())
        files.append({leaf, get(blog.file(leaf))});
    return files;
}

// The files one Add Entry writes, with their bytes, written the plain safe way.
void runWriteLimit(benchmark::State& state, Where where, const QDate& day, bool archives) {
    BenchBlog blog(static_cast<int>(state.range(0)), where);
    blog.startEntry(day);
    QList<QPair<QString, QByteArray>> files = writtenFiles(blog);
    if (files.isEmpty()) {
        state.SkipWithError("Add Entry did not publish");
        return;
    }
    if (archives) // the old index page is renamed, not written
        files.removeIf([](const auto& file) { return file.first == QLatin1String("2026_12.php"); });
    for (auto& file : files)
        file.first = blog.file(file.first); // paths made before the timing
    for (auto _ : state) {
        state.PauseTiming();
        blog.restore();
        state.ResumeTiming();
        if (archives && ::rename(QFile::encodeName(blog.file("index.php")).constData(),
                                 QFile::encodeName(blog.file("2026_12.php")).constData()) != 0) {
            state.SkipWithError("cannot rename the index page");
            break;
        }
        for (const auto& [path, bytes] : files)
            TempFile(bytes, path).renameIntoPlace();
        syncFolder(blog.values.blog);
    }
}

void runTransactionFloor(benchmark::State& state, Where where) {
    BenchBlog blog(static_cast<int>(state.range(0)), where);
    blog.startEntry(QDate(2026, 12, 18));
    const QList<QPair<QString, QByteArray>> files = writtenFiles(blog);
    if (files.isEmpty()) {
        state.SkipWithError("Add Entry did not publish");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        blog.restore();
        state.ResumeTiming();
        Transaction::recover(blog.values.blog, blog.ctx.files, Transaction::StaleFiles::Keep);
        benchmark::DoNotOptimize(BlogFolder(blog.ctx).missingTemplates());
        for (const char* leaf :
             {"~blogentry.htm", "~header.php", "~footer.php", "index.php", "rss.xml"})
            benchmark::DoNotOptimize(readFileBytes(blog.file(leaf)));
        Transaction t(blog.values.blog, blog.ctx.files);
        for (const auto& [leaf, bytes] : files)
            t.write(leaf, bytes);
        t.setNote(QStringLiteral("uploads"), blog.uploads.lines().join(QLatin1Char('\n')));
        t.commit();
        t.finish();
    }
}

void AddEntrySameMonth(benchmark::State& state, Where where) {
    runAddEntry(state, where, QDate(2026, 12, 18));
}

void AddEntryNewMonth(benchmark::State& state, Where where) {
    runAddEntry(state, where, QDate(2027, 1, 2));
}

void AddEntryNewMonthStatic(benchmark::State& state, Where where) {
    runAddEntry(state, where, QDate(2027, 1, 2), QStringLiteral("htm"));
}

// The same entry with the feed read back item by item and written again, not spliced: what
// the splice saves.
void AddEntrySameMonthRebuiltFeed(benchmark::State& state, Where where) {
    runAddEntry(state, where, QDate(2026, 12, 18), QStringLiteral("php"), RssFeed::Method::Rebuilt);
}

// The files one Add Entry writes, written and synced in one batch as Add Entry syncs them
// (every file written, writeback started on all, each data sync, the renames, one folder
// sync), without a journal: the disk's floor for the command.
void BatchFloorSameMonth(benchmark::State& state, Where where) {
    BenchBlog blog(static_cast<int>(state.range(0)), where);
    blog.startEntry(QDate(2026, 12, 18));
    QList<QPair<QString, QByteArray>> files = writtenFiles(blog);
    if (files.isEmpty()) {
        state.SkipWithError("Add Entry did not publish");
        return;
    }
    for (auto& file : files)
        file.first = blog.file(file.first);
    for (auto _ : state) {
        state.PauseTiming();
        blog.restore();
        state.ResumeTiming();
        std::vector<TempFile> temps;
        temps.reserve(size_t(files.size()));
        for (const auto& [path, bytes] : files)
            temps.emplace_back(bytes, path, FileOps::system(), TempFile::Sync::Later);
        for (TempFile& temp : temps)
            temp.startWriteback();
        for (TempFile& temp : temps)
            temp.syncData();
        for (TempFile& temp : temps)
            temp.renameIntoPlace();
        syncFolder(blog.values.blog);
    }
}

void TransactionFloorSameMonth(benchmark::State& state, Where where) {
    runTransactionFloor(state, where);
}

void WriteLimitSameMonth(benchmark::State& state, Where where) {
    runWriteLimit(state, where, QDate(2026, 12, 18), false);
}

void WriteLimitNewMonth(benchmark::State& state, Where where) {
    runWriteLimit(state, where, QDate(2027, 1, 2), true);
}

// Index pages of 30 KB, 300 KB and 3 MB.
void indexSizes(benchmark::internal::Benchmark* b) {
    b->Arg(30)->Arg(300)->Arg(3000);
    b->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
}

// Each Add Entry beside its limit, in memory and then on the build folder's disk.
BENCHMARK_CAPTURE(AddEntrySameMonth, shm, Where::Shm)->Apply(indexSizes);
BENCHMARK_CAPTURE(WriteLimitSameMonth, shm, Where::Shm)->Apply(indexSizes);
BENCHMARK_CAPTURE(TransactionFloorSameMonth, shm, Where::Shm)->Apply(indexSizes);
BENCHMARK_CAPTURE(AddEntryNewMonth, shm, Where::Shm)->Apply(indexSizes);
BENCHMARK_CAPTURE(WriteLimitNewMonth, shm, Where::Shm)->Apply(indexSizes);
BENCHMARK_CAPTURE(AddEntrySameMonth, disk, Where::Disk)->Apply(indexSizes);
// The splice weighed: the same entry with the feed rebuilt, beside the disk's floor.
BENCHMARK_CAPTURE(AddEntrySameMonthRebuiltFeed, shm, Where::Shm)->Apply(indexSizes);
BENCHMARK_CAPTURE(AddEntrySameMonthRebuiltFeed, disk, Where::Disk)->Apply(indexSizes);
BENCHMARK_CAPTURE(BatchFloorSameMonth, shm, Where::Shm)->Apply(indexSizes);
BENCHMARK_CAPTURE(BatchFloorSameMonth, disk, Where::Disk)->Apply(indexSizes);
BENCHMARK_CAPTURE(WriteLimitSameMonth, disk, Where::Disk)->Apply(indexSizes);
BENCHMARK_CAPTURE(AddEntryNewMonth, disk, Where::Disk)->Apply(indexSizes);
BENCHMARK_CAPTURE(WriteLimitNewMonth, disk, Where::Disk)->Apply(indexSizes);
// Restoring 120 month pages synced on disk would take far longer than the command itself;
// this one is measured in memory.
BENCHMARK_CAPTURE(AddEntryNewMonthStatic, shm, Where::Shm)->Apply(indexSizes);

} // namespace
