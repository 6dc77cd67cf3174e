// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/PublishedEntries.h"

#include "core/FileError.h"
#include "publish/BlogFolder.h"
#include "publish/EntryShape.h"
#include "settings/Session.h"

#include <algorithm>

namespace inkwick {

// Collects the blog's entries by matching the entry template against the index page and then the
// month pages, and narrows such a list by typed words. list() reads the files again on each call
// and keeps nothing between calls, while filtered() works only on the list it is given.
PublishedEntries::PublishedEntries(PublishContext& context) : m_context(context) {}

QList<PublishedEntry> PublishedEntries::list(QStringList* faults) const {
    const PublicValues& v = m_context.values;
    const BlogFolder folder(m_context);
    // Read outside the try below, so a FileError here ends list() instead of going to faults.
    const EntryShape shape(QString::fromLatin1(v.readBlogFile(QStringLiteral("~blogentry.htm"))));
    QString current = m_context.settings.GetValue(Session::lastBlogMonthKey());
    if (current.isEmpty())
        current = m_context.session.blogmonth;

    QList<std::pair<QString, QString>> pages{{folder.indexPage(), current}};
    QStringList months = folder.monthPages();
    std::reverse(months.begin(), months.end());
    // The month is the leaf without its dot and extension: "2026_12.htm" with "htm" keeps 11 - 3 -
    // 1 = 7 characters, "2026_12".
    for (const QString& leaf : months)
        pages.append({leaf, leaf.left(leaf.size() - v.ext.size() - 1)});

    QList<PublishedEntry> entries;
    for (const auto& [leaf, month] : pages) {
        try {
            const QByteArray page = v.readBlogFile(leaf);
            if (page.isEmpty())
                continue;
            // Latin-1 makes one character of each byte, so positions found in the string are byte
            // positions in the page.
            entries.append(shape.find(QString::fromLatin1(page), leaf, month));
        } catch (const FileError& e) {
            // A failed page loses only its own entries; the loop goes on.
            if (faults)
                faults->append(e.message());
        }
    }
    return entries;
}

QList<PublishedEntry> PublishedEntries::filtered(const QList<PublishedEntry>& entries,
                                                 const QString& filter) {
    const QStringList words = filter.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return entries;
    QList<PublishedEntry> out;
    for (const PublishedEntry& e : entries) {
        // Words hold no spaces, so the spaces between fields keep a word from matching across two
        // of them.
        const QString shown = e.date + QLatin1Char(' ') + e.title + QLatin1Char(' ') + e.month +
                              QLatin1Char(' ') + e.page;
        if (std::all_of(words.begin(), words.end(), [&shown](const QString& w) {
                return shown.contains(w, Qt::CaseInsensitive);
            }))
            out.append(e);
    }
    return out;
}

} // namespace inkwick
