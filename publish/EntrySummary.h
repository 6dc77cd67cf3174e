// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace inkwick {

// The shortened copy of an entry that the feed carries and "blogpreview.htm" holds: the
// first maxLength characters, cut back to a whole word, tag and character reference, with
// every element left open closed and "..." behind; every relative link made absolute, so that
// it works in a feed reader too.
class EntrySummary {
public:
    static constexpr int maxLength = 708;

    // The summary as it goes into the feed: shortened, links absolute, ASCII.
    static QString make(const QString& entry, const QString& blogfolurl);

    // An entry shorter than maxLength comes back whole; a longer one (or one of exactly
    // maxLength) is cut and gains "...".
    static QString shorten(const QString& entry);

    // Every relative href and src in a tag (quoted either way or not at all) made absolute:
    // those that begin with "2" (month pages and pictures, named from the year) gain
    // blogfolurl and "/" in front of the name, the others are resolved against the blog's
    // folder ("about.php", "../site.css", "/logo.png", "#top"). Absolute addresses, mailto:
    // and the like stay as they are, and so do the others while blogfolurl is no absolute
    // address.
    static QString absoluteLinks(const QString& summary, const QString& blogfolurl);
    static QString absoluteLink(const QString& link, const QString& blogfolurl);
};

} // namespace inkwick
