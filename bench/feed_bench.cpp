// SPDX-License-Identifier: GPL-3.0-or-later
// The feed alone, and the byte search under it. FeedText makes the next feed from a full one
// of 99 items (97 KB, 20 shown), made the way entries make it: the splice, as the pieces Add
// Entry writes, no file written. FeedTextNewMonth is the first entry of a month, where every
// item's link changes. FeedTextRebuilt makes the same bytes by reading every item back, the
// way any feed can take.
// FindBytes searches a 3 MB index page for what publishing looks for in one (a marker near
// the start, and a bookmark and an anchor that are in no entry, so the whole page is read);
// IndexOf is the same search by QByteArrayView::indexOf, for comparison.
#include "core/PageText.h"
#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/UploadList.h"
#include "publish/PublishContext.h"
#include "publish/RssFeed.h"
#include "settings/SettingsFile.h"
#include "testsupport/FixedClock.h"
#include "testsupport/ScriptedUi.h"

#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <tarrow/Tarrow.h>

#include <stdexcept>

namespace {

using namespace inkwick;

// An entry of about 1.5 KB with links, a picture and character references.
QString sampleEntry() {
    QString text = QStringLiteral("<h4>Walking the coast</h4>\r\n");
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("<p>The tide was out &amp; the sand went on for miles; see "
                               "<a href=\"2026_11.php#x\">last month</a>.</p>\r\n");
    return text + QStringLiteral("<img src=\"2026_12_17_1.jpg\" alt=\"shore\">\r\n");
}

QString summaryOf(const QString& entry) {
    return entry.left(708) + QStringLiteral("...");
}

// A blog folder in memory whose feed is full.
struct FeedBlog {
    FeedBlog() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        if (!dir.isValid())
            throw std::runtime_error("no folder in /dev/shm");
        values.blog = dir.path();
        values.ap = dir.path();
        values.blogfolurl = QStringLiteral("https://blog.example.org");
        values.rsstitle = QStringLiteral("Field Notes");
        values.rssentries = 20;
        values.ext = QStringLiteral("php");

        startEntry(QDate(2026, 12, 17));
        RssFeed feed(ctx);
        for (int i = 0; i < RssFeed::maxItems; ++i) {
            QString summary = summaryOf(sampleEntry());
            if (!feed.GenXML(summary, QStringLiteral("Day %1").arg(i),
                             QStringLiteral("day_%1").arg(i)))
                throw std::runtime_error("the feed was not written");
            clock.advance(60);
        }
    }

    void startEntry(const QDate& day) {
        clock.set(QDateTime(day, QTime(21, 41, 7)));
        session.blogmonth = day.toString(QStringLiteral("yyyy_MM"));
    }

    QTemporaryDir dir{QStringLiteral("/dev/shm/inkwick-bench-XXXXXX")};
    PublicValues values;
    SessionValues session;
    UploadList uploads;
    SettingsFile settings;
    tarrow::Tarrow tarrow;
    test::FixedClock clock{2026, 12, 17};
    test::ScriptedUi ui;
    PublishContext ctx{values, session, uploads, settings, tarrow, clock, ui};
};

void runFeedText(benchmark::State& state, RssFeed::Method method,
                 const QDate& day = QDate(2026, 12, 18)) {
    FeedBlog blog;
    blog.startEntry(day);
    const QString summary = summaryOf(sampleEntry());
    const QString title = QStringLiteral("Friday 18th December 2026");
    const QString bookmark = QStringLiteral("friday_18th_december_2026");
    for (auto _ : state) {
        QString content = summary;
        const std::optional<RssFeed::Text> text =
            RssFeed(blog.ctx).feedText(content, title, bookmark, method);
        if (!text || !blog.ui.messages.isEmpty()) {
            state.SkipWithError("no feed was made");
            break;
        }
        benchmark::DoNotOptimize(text->pieces.data());
    }
}

void FeedText(benchmark::State& state) {
    runFeedText(state, RssFeed::Method::Best);
}

void FeedTextRebuilt(benchmark::State& state) {
    runFeedText(state, RssFeed::Method::Rebuilt);
}

// Every item kept links to December's page from now on.
void FeedTextNewMonth(benchmark::State& state) {
    runFeedText(state, RssFeed::Method::Best, QDate(2027, 1, 2));
}

// An index page of 3 MB: a month of entries with ids, the marker new entries go under.
const QByteArray& indexPage() {
    static const QByteArray page = [] {
        QByteArray entries;
        const QByteArray one = "<article id=\"thursday_17th_december_2026\">\r\n<h3>An earlier "
                               "day</h3>\r\n" +
                               sampleEntry().toLatin1() + "</article>\r\n";
        while (entries.size() < 3000 * 1024)
            entries += one;
        return "<!DOCTYPE html>\r\n<html><body>\r\n<p>Updated <!--lastupdated-->Monday 14 "
               "December 2026 08:00:00 AM<!--/lastupdated--></p>\r\n<!--New blog entry-->\r\n" +
               entries + "</body></html>\r\n";
    }();
    return page;
}

template <typename Search>
void runSearch(benchmark::State& state, const char* needle, Search search) {
    const QByteArray& page = indexPage();
    const QByteArrayView what(needle);
    qsizetype at = -1;
    for (auto _ : state) {
        at = search(QByteArrayView(page), what);
        benchmark::DoNotOptimize(at);
    }
    // The bytes read up to the needle, or the whole page.
    state.SetBytesProcessed(state.iterations() * (at >= 0 ? at + what.size() : page.size()));
}

void FindBytes(benchmark::State& state, const char* needle) {
    runSearch(state, needle,
              [](QByteArrayView page, QByteArrayView what) { return findBytes(page, what); });
}

void IndexOf(benchmark::State& state, const char* needle) {
    runSearch(state, needle,
              [](QByteArrayView page, QByteArrayView what) { return page.indexOf(what); });
}

BENCHMARK(FeedText)->Unit(benchmark::kMicrosecond);
BENCHMARK(FeedTextRebuilt)->Unit(benchmark::kMicrosecond);
BENCHMARK(FeedTextNewMonth)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(FindBytes, marker, "<!--New blog entry-->")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FindBytes, bookmark, "friday_18th_december_2026")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FindBytes, anchor, "id=\"friday_18th_december_2026\"")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FindBytes, end_marker, "</html>")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(IndexOf, bookmark, "friday_18th_december_2026")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(IndexOf, anchor, "id=\"friday_18th_december_2026\"")
    ->Unit(benchmark::kMicrosecond);

} // namespace
