// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ApplyOptions.h"
#include "publish/StaticPages.h"
#include "publish/tests/AddEntryFixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace inkwick;
using namespace inkwick::test;

namespace {

// A blog on the shipped templates, built month by month with entries that link to an
// earlier month's page the way the writer types them.
struct FormBlog : Blog {
    // The extension is set before the first entry, because the pages are built in that form. The
    // result is a blog with pages for three months and an index, ready to be converted or used as
    // the model for a conversion.
    explicit FormBlog(const QString& ext) {
        values.ap = QStringLiteral(INKWICK_TEST_TEMPLATES_DIR);
        values.ext = ext;
        values.blogfolurl = QStringLiteral("https://blog.example.org");
        values.rsstitle = QStringLiteral("Notes");
        // Two entries share a day, the third begins a new month and the fourth a new year, so both
        // kinds of change of month are built.
        const struct {
            int y, m, d;
        } days[] = {{2026, 11, 5}, {2026, 11, 5}, {2026, 12, 5}, {2027, 1, 2}};
        for (const auto& day : days) {
            beginEntry(day.y, day.m, day.d);
            // Both %1 marks take the extension. The "%C3%A9" in the address is left alone, since
            // arg() replaces only a percent sign followed by a digit.
            const QString entry =
                QStringLiteral("<p>See <a href=\"2026_11.%1#thursday_5th_november_2026\">"
                               "November</a> and <a href=\"index.%1?q=caf%C3%A9&amp;x=1\">"
                               "this month</a>, caf\u00e9.</p>")
                    .arg(ext);
            EXPECT_TRUE(add(entry).published) << ui.messageTexts().join('\n').toStdString();
        }
        // Forgets the uploads caused by building, so that later checks see only what applying
        // options adds.
        uploads.clear();
    }

    // Fills the other fields with the values in force, so the extension is the only change.
    ApplyOptions::Outcome switchTo(const QString& ext) {
        OptionsFields f;
        f.blogFolder = values.blog;
        f.url = values.blogfolurl;
        f.index = values.indx;
        f.ext = ext;
        // The options take the title as plain text while values holds it as HTML, so it is
        // converted back first.
        f.rssTitle = tarrow.HTML2PT(values.rsstitle);
        f.rssEntries = QString::number(values.rssentries);
        f.rssShow = values.rssshow;
        return ApplyOptions(ctx, {}, {}).apply(f, FormerOptions::of(values));
    }
};

// A file as the comparison of two trees takes it: the sitemap without its days, which say when
// each page last changed (a page converted changed today).
std::string compared(const QString& leaf, const QByteArray& bytes) {
    if (leaf != QLatin1String("sitemap.xml"))
        return bytes.toStdString();
    // Removes the whole element, so "<lastmod>2027-01-02</lastmod>" vanishes and only the rest is
    // compared.
    static const QRegularExpression day(QStringLiteral("<lastmod>[^<]*</lastmod>"));
    return QString::fromUtf8(bytes).remove(day).toStdString();
}

TEST(PageForm, PhpToHtmAndBackConvertsEveryPageAsIfBuiltInThatFormFromTheStart) {
    FormBlog php(QStringLiteral("php"));
    // Taken before the first switch, as the model for the way back.
    const QMap<QString, QByteArray> phpTree = php.tree();
    FormBlog htm(QStringLiteral("htm"));

    ASSERT_EQ(php.switchTo(QStringLiteral("htm")), ApplyOptions::Outcome::Applied);
    const QMap<QString, QByteArray> converted = php.tree();
    // The same names on both sides mean no page of the old form is left behind. It also matters
    // for the loop, where a missing name would be read as empty bytes.
    EXPECT_EQ(converted.keys(), htm.tree().keys());
    for (auto it = converted.begin(); it != converted.end(); ++it)
        EXPECT_EQ(compared(it.key(), it.value()), compared(it.key(), htm.tree().value(it.key())))
            << it.key().toStdString();
    for (const char* leaf : {"2026_11.htm", "2026_12.htm", "2027_01.htm", "index.htm"}) {
        EXPECT_TRUE(php.uploads.lines().contains(QLatin1String(leaf))) << leaf;
        EXPECT_FALSE(php.text(QLatin1String(leaf)).contains("<?php")) << leaf;
    }
    EXPECT_FALSE(php.text("rss.xml").contains(".php")) << php.text("rss.xml").toStdString();

    ASSERT_EQ(php.switchTo(QStringLiteral("php")), ApplyOptions::Outcome::Applied);
    const QMap<QString, QByteArray> back = php.tree();
    EXPECT_EQ(back.keys(), phpTree.keys());
    for (auto it = back.begin(); it != back.end(); ++it)
        EXPECT_EQ(compared(it.key(), it.value()), compared(it.key(), phpTree.value(it.key())))
            << it.key().toStdString();
}

TEST(PageForm, ATitleChangedInOptionsReachesEveryStaticPage) {
    FormBlog b(QStringLiteral("htm"));
    OptionsFields f;
    f.blogFolder = b.values.blog;
    f.url = b.values.blogfolurl;
    f.index = b.values.indx;
    f.ext = b.values.ext;
    // The extension stays the same, so the pages are rewritten for the title and the feed switch
    // alone. The plain "&" must reach them as "&amp;".
    f.rssTitle = QStringLiteral("Field & Notes");
    f.rssEntries = QString::number(b.values.rssentries);
    f.rssShow = false;
    ASSERT_EQ(ApplyOptions(b.ctx, {}, {}).apply(f, FormerOptions::of(b.values)),
              ApplyOptions::Outcome::Applied);
    // The closed month of November is included, since a static page holds its own copy of the
    // title.
    for (const char* leaf : {"2026_11.htm", "2026_12.htm", "index.htm"}) {
        SCOPED_TRACE(leaf);
        const QString page = b.text(QLatin1String(leaf));
        EXPECT_TRUE(page.contains("Field &amp; Notes</a></h1>"));
        EXPECT_FALSE(page.contains("rss.png"));
        EXPECT_TRUE(b.uploads.lines().contains(QLatin1String(leaf)));
    }
}

} // namespace
