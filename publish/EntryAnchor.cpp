// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/EntryAnchor.h"

namespace inkwick {

bool EntryAnchor::taken(const QString& id, const QString& page) {
    return page.contains(QStringLiteral("id=\"") + id + QLatin1Char('"')) ||
           page.contains(QStringLiteral("id='") + id + QLatin1Char('\''));
}

QString EntryAnchor::unique(const QString& bookmark, const QString& page) {
    // One search of a large page settles the usual case: the day's first entry.
    if (!page.contains(bookmark) || !taken(bookmark, page))
        return bookmark;
    for (int n = 2;; ++n) {
        const QString candidate = bookmark + QLatin1Char('-') + QString::number(n);
        if (!taken(candidate, page))
            return candidate;
    }
}

} // namespace inkwick
