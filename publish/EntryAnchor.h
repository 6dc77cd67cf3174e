// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

namespace inkwick {

// The anchor of an entry on its page. The first entry of a day keeps the day's bookmark, so
// every link published so far still lands; a later one on the same page gets the bookmark
// with "-2", "-3" and so on, the first such name no element of the page uses as its id.
// Pages are looked at as their bytes; the bookmark is page text (ASCII).
class EntryAnchor {
public:
    static QString unique(const QString& bookmark, QByteArrayView page);
    // Whether an element of the page has this id (in double or single quotes).
    static bool taken(const QString& id, QByteArrayView page);
};

} // namespace inkwick
