// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace inkwick {

// The first heading of an entry (its first <h1> to <h6>, the section titles the editor's
// title buttons make) as plain text: tags left out, character references decoded, white space
// run together. Empty when the entry has none.
class EntryHeading {
public:
    static QString firstOf(const QString& entry);
    // The feed item's title: "Tuesday 1st December 2026: <heading>", as XML text; the date
    // alone when the entry has no heading.
    static QString itemTitle(const QString& date, const QString& entry);
};

} // namespace inkwick
