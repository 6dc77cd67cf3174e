// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace inkwick {

// The shortened copy of an entry that the feed carries and "blogpreview.htm" holds: the
// first maxLength characters, cut back to a whole word, tag and character reference, with
// every element left open closed and "..." behind; relative links to month pages and pictures made
// absolute.
class EntrySummary {
public:
    static constexpr int maxLength = 708;

    // The summary as it goes into the feed: shortened, links absolute, ASCII.
    static QString make(const QString& entry, const QString& blogfolurl);

    // An entry shorter than maxLength comes back whole; a longer one (or one of exactly
    // maxLength) is cut and gains "...".
    static QString shorten(const QString& entry);

    // Every href="2... and src="2... (month pages and pictures, named from the year) gains
    // blogfolurl and "/" in front of the name.
    static QString absoluteLinks(const QString& summary, const QString& blogfolurl);
};

} // namespace inkwick
