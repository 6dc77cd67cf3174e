// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/AddEntry.h"
#include "publish/EntryChange.h"
#include "publish/FeedOptions.h"
#include "publish/PublishedEntries.h"
#include "publish/tests/BlogFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace inkwick::test {

// A blog of three months made with the shipped templates, eight entries in all, three of them
// visible in the feed: October (three entries), November (with a pair on the 12th, the second
// anchored "-2"), December on the index page (two entries).
struct PublishedBlog : BlogFixture {
    // wholeEntries: the feed's items carry the whole entry beside the summary.
    explicit PublishedBlog(const QString& ext = QStringLiteral("php"), FileOps* faulty = nullptr,
                           bool wholeEntries = false)
        : ops(faulty ? *faulty : FileOps::system()) {
        values.ap = QDir(QStringLiteral(INKWICK_TEST_TEMPLATES_DIR)).absolutePath();
        if (wholeEntries)
            FeedOptions{true, false}.store(settings);
        values.ext = ext;
        values.rssentries = 3;
        const struct {
            int m, d, hh;
            const char* text;
        } entries[] = {
            {10, 5, 20, "<h4>Frost</h4>\r\n\r\n<p>October first</p>"},
            {10, 14, 20, "<p>October middle</p>"},
            {10, 20, 20, "<p>October last</p>"},
            {11, 5, 20, "<p>November first</p>"},
            {11, 12, 9, "<h4>Fog</h4>\r\n\r\n<p>November morning</p>"},
            {11, 12, 19, "<p>November evening</p>"},
            {11, 20, 20, "<p>November last</p>"},
            {12, 3, 20, "<p>December first</p>"},
            {12, 17, 21, "<h4>Snow &amp; ice</h4>\r\n\r\n<p>December caf\u00e9</p>"},
        };
        for (const auto& e : entries) {
            beginEntry(2026, e.m, e.d, e.hh);
            AddEntry add(ctx, {}, {});
            if (!add.run(QString::fromUtf8(e.text)).published)
                throw std::runtime_error("an entry of the fixture was not published");
        }
        uploads.clear();
        ui.messages.clear();
    }

    // The entry on the page with that anchor (the occurrence-th, from the top).
    PublishedEntry entry(const QString& page, const QString& anchor, int occurrence = 0) {
        for (const PublishedEntry& e : PublishedEntries(ctx).list()) {
            if (e.page == page && e.anchor == anchor && e.occurrence == occurrence)
                return e;
        }
        ADD_FAILURE() << "no entry " << anchor.toStdString() << " on " << page.toStdString();
        return {};
    }

    EntryChange change() {
        return EntryChange(faultyCtx, deleted.path(), [this] { ++sessionSaves; });
    }
    // The next start: an interrupted change finished or undone.
    AddEntry::Recovered recoverAtStart() {
        AddEntry command(faultyCtx, {}, [this] { ++sessionSaves; });
        return command.recover();
    }
    QStringList deletedFiles() const {
        return QDir(deleted.path()).entryList(QDir::Files | QDir::Hidden);
    }

    FileOps& ops;
    PublishContext faultyCtx{values, session, uploads, settings, tarrow, clock, ui, ops};
    QTemporaryDir deleted;
    int sessionSaves = 0;
};

} // namespace inkwick::test
