// SPDX-License-Identifier: GPL-3.0-or-later
// An existing feed read back while a new entry goes in front. Whatever "rss.xml" held, the
// command either writes the feed with the new entry first, or says why and leaves the old
// file byte for byte; a feed that a reader could read stays readable, old items keep their
// guids and the new item has one of its own.
// A feed that the splice takes comes out byte for byte as reading every item back makes it.
//
// Input: the old rss.xml, then (after the bytes 01 02) the new entry's summary as UTF-8.
#include "fuzz/FuzzBlog.h"
#include "fuzz/FuzzScratch.h"
#include "publish/RssFeed.h"
#include "publish/tests/FeedReader.h"

using namespace inkwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = fuzz::inputParts(fuzz::inputBytes(data, size), 2);
    fuzz::FuzzBlog blog;
    blog.write(RssFeed::leafName(), parts[0]);

    // GetXML walks any text without reading outside it.
    for (const char* tag : {"title", "link", "description", "guid", "pubDate", "item"}) {
        qint32 pos = 1;
        const QString xml = QString::fromLatin1(parts[0]);
        for (int guard = 0; guard < 200; ++guard) {
            const qint32 before = pos;
            if (!RssFeed::GetXML(QLatin1String(tag), xml, pos))
                break;
            FUZZ_REQUIRE(pos > before && pos <= xml.size() + 1);
        }
    }

    QString summary = QString::fromUtf8(parts[1]);
    const QString title = QStringLiteral("Thursday 17th December 2026");
    const QString bookmark = QStringLiteral("thursday_17th_december_2026");
    {
        QString forSplice = summary;
        QString forRebuild = summary;
        RssFeed feed(blog.ctx);
        const std::optional<RssFeed::Text> spliced =
            feed.feedText(forSplice, title, bookmark, RssFeed::Method::Spliced);
        const std::optional<RssFeed::Text> rebuilt =
            feed.feedText(forRebuild, title, bookmark, RssFeed::Method::Rebuilt);
        if (spliced) {
            FUZZ_REQUIRE(rebuilt.has_value());
            const QByteArray splicedBytes = spliced->joined();
            const QByteArray rebuiltBytes = rebuilt->joined();
            FUZZ_REQUIRE(splicedBytes == rebuiltBytes, QString::fromLatin1(splicedBytes) +
                                                           QStringLiteral("\n=====\n") +
                                                           QString::fromLatin1(rebuiltBytes));
        }
        blog.ui.messages.clear();
    }
    const bool written = RssFeed(blog.ctx).GenXML(summary, title, bookmark);
    const QByteArray after = blog.read(RssFeed::leafName());
    fuzz::note(QStringLiteral("written: %1; messages: %2")
                   .arg(written)
                   .arg(blog.ui.messageTexts().join(QLatin1Char('|'))));
    if (!written) {
        FUZZ_REQUIRE(after == parts[0]);
        FUZZ_REQUIRE(!blog.ui.messages.isEmpty());
        FUZZ_REQUIRE(!blog.uploads.contains(RssFeed::leafName()));
        return 0;
    }
    FUZZ_REQUIRE(blog.uploads.contains(RssFeed::leafName()));
    const test::ParsedFeed feed = test::parseFeed(after);
    // A feed that a reader could read stays readable. One broken by hand keeps its old items
    // as they were written (they are text the feed stores, not ours to mend).
    if (!parts[0].isEmpty() && !test::parseFeed(parts[0]).wellFormed)
        return 0;
    FUZZ_REQUIRE(feed.wellFormed, feed.error + QStringLiteral("\n") + QString::fromLatin1(after));
    // Old items keep their guids as they were, so repeats among them stay; the new item's is
    // one no other item has.
    FUZZ_REQUIRE(summary.isEmpty() || feed.guids().count(feed.guids().value(0)) == 1,
                 feed.guids().join(QLatin1Char(' ')));
    // An empty summary adds no item; the feed is only written again.
    FUZZ_REQUIRE(summary.isEmpty() || (!feed.items.isEmpty() && feed.items.first().title == title),
                 QString::fromLatin1(after));
    FUZZ_REQUIRE(feed.items.size() <= RssFeed::maxItems);
    return 0;
}
