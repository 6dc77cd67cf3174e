// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishContext.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

namespace inkwick {

class EntryBox;

// The dates of an entry: the session values stamped by New, the texts derived from them,
// and today in the program's date patterns. Every text here is as the person reads it;
// whoever puts one into a page or the feed passes it through toPageText first.
class EntryDates {
public:
    explicit EntryDates(PublishContext& context);

    // The English month name of "01".."12"; any other text gives empty text. A view of a
    // constant: the navigation asks once for each month page.
    static QLatin1StringView GetMonth(QStringView TwoLets);

    // Formats a moment with the tokens "DDDD" (weekday name), "D" (day), "DD" and "dd" (day,
    // two digits), "MMMM" (month name), "MM" (month, two digits), "YYYY", "HH", "nn", "SS" and
    // "AM/PM" (the marker, which makes the hour a 12-hour one); everything else is copied.
    // Weekday and month names come from the locale.
    static QString format(const QDateTime& moment, const QString& pattern,
                          const QLocale& locale = QLocale());

    // Today (from the clock) in a pattern of format().
    QString today(const QString& pattern) const;
    // Now as the last-updated stamp: "DDDD dd MMMM YYYY HH:nn:SS AM/PM".
    QString timestamp() const;

    // The ordinal suffix of today's day of the month: "st", "nd", "rd" or "th".
    QString stndrdth() const;

    // Texts derived from the session values.
    QString entryTitle() const;  // "Thursday 17th December 2026"
    QString bookmark() const;    // "thursday_17th_december_2026"
    QString windowTitle() const; // "Inkwick - Thursday 17th ... (20261217) - 2026_12"

    // Stamps the session values with today, gives the window its new title, empties the
    // entry and runs the Title (h4) command. Asks nothing first and changes no file.
    void New(EntryBox& entry, const std::function<void()>& runTitleCommand,
             const std::function<void(const QString&)>& setWindowTitle = {});

private:
    PublishContext& m_context;
};

} // namespace inkwick
