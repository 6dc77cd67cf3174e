// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/Sitemap.h"
#include "AddEntryFixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace inkwick::test {
namespace {

// "address day" for every page of a sitemap, in its order.
QStringList listed(const QByteArray& map) {
    QStringList out;
    for (const auto& [address, day] : Sitemap::days(map))
        out << address + QLatin1Char(' ') + day;
    return out;
}

TEST(Sitemap, NamesEveryPageByItsFullAddress) {
    struct Case {
        const char* name;
        const char* url;
        const char* index;
        const char* ext;
        QStringList expected; // empty: no sitemap
    };
    const QStringList months{QStringLiteral("2026_10.php"), QStringLiteral("2026_11.php")};
    const Case cases[] = {
        {"PHP pages name the front page by the folder",
         "https://example.org/blog",
         "index",
         "php",
         {"https://example.org/blog/ 2026-12-17", "https://example.org/blog/2026_10.php 2026-12-17",
          "https://example.org/blog/2026_11.php 2026-12-17"}},
        {"static pages name their front page",
         "http://example.org",
         "journal",
         "htm",
         {"http://example.org/journal.htm 2026-12-17", "http://example.org/2026_10.php 2026-12-17",
          "http://example.org/2026_11.php 2026-12-17"}},
        {"an address with a query and odd characters is encoded",
         "https://example.org/a b&c",
         "index",
         "html",
         {"https://example.org/a%20b&amp;c/ 2026-12-17",
          "https://example.org/a%20b&amp;c/2026_10.php 2026-12-17",
          "https://example.org/a%20b&amp;c/2026_11.php 2026-12-17"}},
        {"no address", "", "index", "php", {}},
        {"an address without its scheme", "www.example.org/blog", "index", "php", {}},
        {"an address of another kind", "ftp://example.org/blog", "index", "php", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PublicValues values;
        values.blogfolurl = QString::fromUtf8(c.url);
        values.indx = QString::fromUtf8(c.index);
        values.ext = QString::fromUtf8(c.ext);
        const std::optional<QByteArray> map =
            Sitemap::text(values, months, {}, QDate(2026, 12, 17), QByteArray());
        EXPECT_EQ(map.has_value(), !c.expected.isEmpty());
        if (map) {
            EXPECT_EQ(listed(*map), c.expected);
        }
    }
}

// Add Entry writes it with the pages, dating the pages it changes; it changes, and is listed
// for upload, only when a page does.
TEST(Sitemap, AddEntryKeepsItWithThePages) {
    Blog b;
    ASSERT_TRUE(b.add(QStringLiteral("<p>First</p>")).published);
    EXPECT_EQ(listed(b.read(QStringLiteral("sitemap.xml"))),
              QStringList{"https://blog.example.org/ 2026-12-17"});

    // The same day: the index page changes, its day stays, the sitemap too.
    b.uploads.clear();
    const QByteArray sameDay = b.read(QStringLiteral("sitemap.xml"));
    ASSERT_TRUE(b.add(QStringLiteral("<p>Second</p>")).published);
    EXPECT_EQ(b.read(QStringLiteral("sitemap.xml")), sameDay);
    EXPECT_FALSE(b.uploads.contains(QStringLiteral("sitemap.xml")));

    // A new month: December's archive joins, dated the day it was made; the redirect page
    // of January is no page of its own.
    b.beginEntry(2027, 1, 2);
    ASSERT_TRUE(b.add(QStringLiteral("<p>Third</p>")).published);
    EXPECT_EQ(listed(b.read(QStringLiteral("sitemap.xml"))),
              (QStringList{"https://blog.example.org/ 2027-01-02",
                           "https://blog.example.org/2026_12.php 2027-01-02"}));
    EXPECT_TRUE(b.uploads.contains(QStringLiteral("sitemap.xml")));

    // A later day: only the index page's day moves on.
    b.beginEntry(2027, 1, 9);
    ASSERT_TRUE(b.add(QStringLiteral("<p>Fourth</p>")).published);
    EXPECT_EQ(listed(b.read(QStringLiteral("sitemap.xml"))),
              (QStringList{"https://blog.example.org/ 2027-01-09",
                           "https://blog.example.org/2026_12.php 2027-01-02"}));
}

TEST(Sitemap, ABlogWithoutAnAddressHasNone) {
    Blog b;
    b.values.blogfolurl.clear();
    ASSERT_TRUE(b.add(QStringLiteral("<p>First</p>")).published);
    EXPECT_FALSE(b.exists(QStringLiteral("sitemap.xml")));
    EXPECT_FALSE(b.uploads.contains(QStringLiteral("sitemap.xml")));
}

} // namespace
} // namespace inkwick::test
