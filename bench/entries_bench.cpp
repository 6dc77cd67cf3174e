// SPDX-License-Identifier: GPL-3.0-or-later
// Published entries in /dev/shm, where only the program's own work counts. ListEntries lists
// every entry of a blog of 1,200 month pages (2000 to 2099, three entries a month).
// UpdateEntry and DeleteEntry correct an entry in the middle of a 300 KB index page of a blog of
// 120 month pages with a full feed: the whole command, the folder's lock and the journaled
// transaction included; DeleteEntry puts the page and the feed back, untimed, before each run.
#include "core/FileBytes.h"
#include "core/PageText.h"
#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/TextFile.h"
#include "core/UploadList.h"
#include "publish/AddEntry.h"
#include "publish/EntryChange.h"
#include "publish/EntryShape.h"
#include "publish/PublishContext.h"
#include "publish/PublishedEntries.h"
#include "publish/RssFeed.h"
#include "settings/SettingsFile.h"
#include "testsupport/FixedClock.h"
#include "testsupport/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <tarrow/Tarrow.h>

#include <stdexcept>

namespace {

using namespace inkwick;

// Builds throwaway blogs in memory-backed folders and times three operations on them. EntriesBlog
// writes the month pages and holds the context that the publishing classes work through. The
// update and delete runs then call withLargeIndexPage, which must come before entry(blog.middle)
// because it chooses that anchor and writes the page holding it. Setup happens before the timed
// loops, and each run checks its outcome afterwards, so a failed operation is reported as an error
// and not as a fast time.
const QString entryTemplate =
    QStringLiteral("<!--New blog entry-->\r\n<article id=\"{bookmark}\">\r\n"
                   "<h3>{longdate}</h3>\r\n{blogentrytext}\r\n</article>\r\n");

// Replaces the whole file. A short write throws just as a failed open does, so a benchmark can't
// go on with half a page.
void put(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + file.toStdString());
}

QByteArray get(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.toStdString());
    return f.readAll();
}

// An entry of about 1.5 KB with a title, links and character references.
QString sampleEntry(int n) {
    QString text = QStringLiteral("<h4>Walking the coast, day %1</h4>\r\n").arg(n);
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("<p>The tide was out &amp; the sand went on for miles; see "
                               "<a href=\"2026_11.php#x\">last month</a>.</p>\r\n");
    return text;
}

// A page of entries as Add Entry leaves it, the newest first.
QByteArray pageOf(const QString& month, int entries, int firstDay = 0) {
    const EntryShape shape(entryTemplate);
    QString blocks;
    // Counts down so that the highest number ends up on top: three entries from firstDay 0 give
    // day_2, day_1, day_0.
    for (int i = entries - 1; i >= 0; --i) {
        const QString anchor = QStringLiteral("day_%1").arg(firstDay + i);
        const QString text = sampleEntry(firstDay + i);
        QString merged = shape.merged(
            [&](const QString& piece) {
                QString filled = piece;
                filled.replace(QLatin1String("{longdate}"), QStringLiteral("Day %1").arg(i));
                filled.replace(QLatin1String("{bookmark}"), anchor);
                // The text goes in last, so the two replacements before it don't search through it
                // or change anything inside it.
                filled.replace(QLatin1String("{blogentrytext}"), text);
                return filled;
            },
            anchor);
        // Only the newest keeps the place for the next entry.
        if (i != entries - 1)
            merged.remove(QLatin1String("<!--New blog entry-->"));
        blocks += merged;
    }
    return fileBytesOf(QStringLiteral("<!DOCTYPE html>\r\n<html><body>\r\n<main data-month=\"") +
                       month + QStringLiteral("\">\r\n") + blocks +
                       QStringLiteral("</main>\r\n<?php include 'footer.php'; ?>\r\n</body>"
                                      "</html>\r\n"));
}

struct EntriesBlog {
    // Month pages are named from the year, "20" first: years from 2000 on.
    EntriesBlog(int firstYear, int years) : dir(QStringLiteral("/dev/shm/inkwick-bench-XXXXXX")) {
        // The default locale belongs to the whole process. Setting it here keeps the results
        // independent of the language of the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        if (!dir.isValid() || !deleted.isValid())
            throw std::runtime_error("no folder in /dev/shm");
        values.blog = dir.path();
        values.ap = dir.path();
        values.blogfolurl = QStringLiteral("https://blog.example.org");
        values.rsstitle = QStringLiteral("Field Notes");
        values.rssentries = 20;
        values.ext = QStringLiteral("php");
        put(file("~blogentry.htm"), fileBytesOf(entryTemplate));
        for (int y = firstYear; y < firstYear + years; ++y) {
            for (int m = 1; m <= 12; ++m) {
                // The month is padded to two digits, so year 2000 and month 3 give 2000_03.
                // Starting at 2017 with 10 years, the last page is 2026_12, the month the clock
                // stands in.
                const QString month =
                    QStringLiteral("%1_%2").arg(y).arg(m, 2, 10, QLatin1Char('0'));
                // Anchors start again at day_0 on each page, so an anchor alone doesn't identify
                // an entry across the blog.
                put(values.blogFile(month + QStringLiteral(".php")), pageOf(month, 3));
            }
        }
        // The session and the stored last month both name the clock's own month, so nothing here
        // looks like the start of a new month.
        session.blogmonth = QStringLiteral("2026_12");
        settings.SetValue(AddEntry::lastBlogMonthKey(), QStringLiteral("2026_12"));
    }

    // A 300 KB index page of this month's entries, and a full feed whose items are theirs.
    void withLargeIndexPage() {
        int entries = 1;
        // Tries 1, 11, 21 entries and so on, and stops at the first page of at least 300 KB, which
        // is therefore less than ten entries too long.
        while (pageOf(QStringLiteral("2026_12"), entries).size() < 300 * 1024)
            entries += 10;
        put(file("index.php"), pageOf(QStringLiteral("2026_12"), entries));
        RssFeed feed(ctx);
        // Adds the newest maxItems entries, oldest first, in the order a blog would publish them.
        // The page must hold at least maxItems entries, or i would start below zero.
        for (int i = entries - RssFeed::maxItems; i < entries; ++i) {
            QString summary = sampleEntry(i).left(708) + QStringLiteral("...");
            feed.GenXML(summary, QStringLiteral("Day %1").arg(i), QStringLiteral("day_%1").arg(i));
            // Moves the time on between items, so that they are not all published at the same
            // moment.
            clock.advance(60);
        }
        // The newest entry is entries - 1, so 39 entries stand above this one. That is also fewer
        // than the feed's 99 items, so a change to it concerns the feed as well as the page.
        middle = QStringLiteral("day_%1").arg(entries - 40);
        // Taken once the page and the feed are complete: DeleteEntry writes these bytes back
        // before each run.
        page = get(file("index.php"));
        rss = get(file("rss.xml"));
    }

    // Goes through the whole list and compares page and anchor together, since the same entry text
    // or anchor may stand on another page. Throws when nothing matches, for instance before
    // withLargeIndexPage has run.
    PublishedEntry entry(const QString& anchor) {
        for (const PublishedEntry& e : PublishedEntries(ctx).list()) {
            if (e.page == QLatin1String("index.php") && e.anchor == anchor)
                return e;
        }
        throw std::runtime_error("no such entry");
    }

    QString file(const char* leaf) const { return values.blogFile(QLatin1String(leaf)); }

    QTemporaryDir dir;
    QTemporaryDir deleted{QStringLiteral("/dev/shm/inkwick-deleted-XXXXXX")};
    PublicValues values;
    SessionValues session;
    UploadList uploads;
    SettingsFile settings;
    tarrow::Tarrow tarrow;
    test::FixedClock clock{2026, 12, 17, 21, 41, 7};
    test::ScriptedUi ui;
    // Members are initialised in the order they are declared, so ctx has to stay below everything
    // it is built from.
    PublishContext ctx{values, session, uploads, settings, tarrow, clock, ui};
    // These three stay empty until withLargeIndexPage fills them.
    QString middle;
    QByteArray page;
    QByteArray rss;
};

void ListEntries(benchmark::State& state) {
    EntriesBlog blog(2000, 100);
    qsizetype found = 0;
    for (auto _ : state) {
        // A new PublishedEntries for each iteration, so nothing held in the object carries over to
        // the next.
        const QList<PublishedEntry> entries = PublishedEntries(blog.ctx).list();
        found = entries.size();
        benchmark::DoNotOptimize(found);
    }
    // 100 years of 12 pages with 3 entries each make 3600. Change this number along with the
    // constructor arguments or pageOf's count.
    if (found != 3600)
        state.SkipWithError("not every entry was found");
    state.counters["entries"] = double(found);
}
BENCHMARK(ListEntries)->Unit(benchmark::kMillisecond);

void UpdateEntry(benchmark::State& state) {
    EntriesBlog blog(2017, 10);
    blog.withLargeIndexPage();
    const PublishedEntry entry = blog.entry(blog.middle);
    EntryChange change(blog.ctx, blog.deleted.path(), {});
    QString text = *change.open(entry);
    const QString original = text;
    bool ok = true;
    int n = 0;
    for (auto _ : state) {
        // Built from the original and not from the last text, so the entry doesn't grow with the
        // number of iterations. The counter makes each text differ from the one before, so there
        // is a real change to write.
        const QString next = original + QStringLiteral("<p>Corrected %1</p>").arg(++n);
        // After a failure the && skips the remaining updates; the error set below then marks the
        // run.
        ok = ok && change.update(entry, text, next);
        // The next update must be given the text that now stands in the page.
        text = next;
    }
    if (!ok || !blog.ui.messages.isEmpty())
        state.SkipWithError("an update failed");
    state.counters["page_KB"] = double(blog.page.size()) / 1024;
}
BENCHMARK(UpdateEntry)->Unit(benchmark::kMillisecond);

void DeleteEntry(benchmark::State& state) {
    EntriesBlog blog(2017, 10);
    blog.withLargeIndexPage();
    // Looked up once and used for each deletion, which works because the page is put back byte for
    // byte.
    const PublishedEntry entry = blog.entry(blog.middle);
    EntryChange change(blog.ctx, blog.deleted.path(), {});
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        put(blog.file("index.php"), blog.page);
        put(blog.file("rss.xml"), blog.rss);
        // One answer for each deletion, queued while the clock is stopped.
        blog.ui.messageAnswers.push_back(MsgResult::Yes);
        state.ResumeTiming();
        ok = ok && change.remove(entry);
    }
    if (!ok)
        state.SkipWithError("a deletion failed");
    state.counters["page_KB"] = double(blog.page.size()) / 1024;
}
BENCHMARK(DeleteEntry)->Unit(benchmark::kMillisecond);

} // namespace
