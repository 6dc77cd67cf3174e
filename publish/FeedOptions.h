// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace inkwick {

class SettingsFile;

// What a new feed item carries, as chosen in Options and kept in the settings file: the
// summary alone, or the whole entry beside it ("FeedItems": "summary" or "entry"); and a title
// of the entry's date alone, or of the date and the entry's first heading ("FeedTitles":
// "date" or "heading"). What is not stored, or stored otherwise, is the first of each, as
// feeds always were. Items already in the feed keep what they were made with.
struct FeedOptions {
    bool wholeEntry = false;
    bool headingInTitle = false;

    static FeedOptions of(const SettingsFile& settings);
    void store(SettingsFile& settings) const;
    bool operator==(const FeedOptions&) const = default;
};

} // namespace inkwick
