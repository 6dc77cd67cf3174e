// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/FeedOptions.h"

#include "settings/SettingsFile.h"

namespace inkwick {

namespace {

// Turns the two feed choices into words in the settings and back, one key for each.
const QString kItems = QStringLiteral("FeedItems");
const QString kTitles = QStringLiteral("FeedTitles");

// White space around the stored word and its case do not count: " Entry " passes for "entry",
// while any other word gives false.
bool is(const SettingsFile& settings, const QString& key, const char* value) {
    return settings.GetValue(key).trimmed().compare(QLatin1String(value), Qt::CaseInsensitive) == 0;
}

} // namespace

FeedOptions FeedOptions::of(const SettingsFile& settings) {
    return {is(settings, kItems, "entry"), is(settings, kTitles, "heading")};
}

void FeedOptions::store(SettingsFile& settings) const {
    settings.SetValue(kItems, wholeEntry ? "entry" : "summary");
    settings.SetValue(kTitles, headingInTitle ? "heading" : "date");
}

} // namespace inkwick
