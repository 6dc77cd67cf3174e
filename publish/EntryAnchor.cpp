// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/EntryAnchor.h"

#include "core/PageText.h"

#include <QByteArray>

namespace inkwick {

bool EntryAnchor::taken(const QString& id, QByteArrayView page) {
    const QByteArray name = id.toLatin1();
    return findBytes(page, QByteArray("id=\"" + name + '"')) >= 0 ||
           findBytes(page, QByteArray("id='" + name + '\'')) >= 0;
}

QString EntryAnchor::unique(const QString& bookmark, QByteArrayView page) {
    // One search of a large page settles the usual case: the day's first entry.
    if (findBytes(page, bookmark.toLatin1()) < 0 || !taken(bookmark, page))
        return bookmark;
    for (int n = 2;; ++n) {
        const QString candidate = bookmark + QLatin1Char('-') + QString::number(n);
        if (!taken(candidate, page))
            return candidate;
    }
}

} // namespace inkwick
