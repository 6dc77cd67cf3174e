// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/EntryDates.h"

#include "core/EntryBox.h"

#include <array>

namespace inkwick {

namespace {

// Turns moments of the clock into the date texts of an entry. New reads the clock once and fills
// the session values; entryTitle, bookmark and windowTitle merely join those stored values, so
// they show the stamped day and not the present one, and need the session filled first. today,
// timestamp and stndrdth read the clock at the time of the call instead. Patterns are worked
// through by format, token by token, and New and stndrdth share one switch for the ordinal ending.
QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString suffixOf(int day) {
    switch (day) {
    case 1:
    case 21:
    case 31:
        return QStringLiteral("st");
    case 2:
    case 22:
        return QStringLiteral("nd");
    case 3:
    case 23:
        return QStringLiteral("rd");
    default:
        return QStringLiteral("th"); // 11, 12 and 13 too
    }
}

} // namespace

EntryDates::EntryDates(PublishContext& context) : m_context(context) {}

QLatin1StringView EntryDates::GetMonth(QStringView TwoLets) {
    static constexpr std::array<QLatin1StringView, 12> names = {
        QLatin1StringView("January"), QLatin1StringView("February"), QLatin1StringView("March"),
        QLatin1StringView("April"),   QLatin1StringView("May"),      QLatin1StringView("June"),
        QLatin1StringView("July"),    QLatin1StringView("August"),   QLatin1StringView("September"),
        QLatin1StringView("October"), QLatin1StringView("November"), QLatin1StringView("December")};
    // Exactly "01" to "12", read as digits.
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1; };
    // The size is tested first, so the two index reads stay inside the view. A sign, a blank or a
    // digit of another script gives -1 and ends here.
    if (TwoLets.size() != 2 || digit(TwoLets[0]) < 0 || digit(TwoLets[1]) < 0)
        return {};
    const int m = digit(TwoLets[0]) * 10 + digit(TwoLets[1]);
    if (m < 1 || m > 12)
        return {};
    // "07" gives 0 * 10 + 7 = 7 and so names[6], "July"; "00" and "13" have already been turned
    // away.
    return names[static_cast<size_t>(m - 1)];
}

QString EntryDates::format(const QDateTime& moment, const QString& pattern, const QLocale& locale) {
    const QDate date = moment.date();
    const QTime time = moment.time();
    // Looked up before the loop because the marker usually stands behind "HH", and the hour has to
    // be known as a 12-hour one by then.
    const bool twelveHour = pattern.contains(QLatin1String("AM/PM"));
    // A month name that stands beside a day is the format form ("17 December"); alone
    // ("December 2026") it is the stand-alone form. They differ in some languages.
    const bool withDay =
        pattern.contains(QLatin1Char('D')) || pattern.contains(QLatin1String("dd"));

    QString out;
    out.reserve(pattern.size() + 24);
    const QStringView p(pattern);
    qsizetype i = 0;
    // Tests for a token at the present position and steps over it only when it is there, so a
    // failed test leaves i for the next one.
    auto at = [&](const char* token) {
        const QLatin1StringView t(token);
        if (p.mid(i).startsWith(t)) {
            i += t.size();
            return true;
        }
        return false;
    };
    while (i < p.size()) {
        // Longer tokens are tried before shorter ones that begin alike: with "D" first, "DDDD"
        // would come out as the day number four times over. The same holds for "MMMM" before "MM".
        if (at("DDDD")) {
            out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
        } else if (at("DD")) {
            out += twoDigits(date.day());
        } else if (at("D")) {
            out += QString::number(date.day());
        } else if (at("dd")) {
            out += twoDigits(date.day());
        } else if (at("MMMM")) {
            out += withDay ? locale.monthName(date.month(), QLocale::LongFormat)
                           : locale.standaloneMonthName(date.month(), QLocale::LongFormat);
        } else if (at("MM")) {
            out += twoDigits(date.month());
        } else if (at("YYYY")) {
            out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
        } else if (at("HH")) {
            int hour = time.hour();
            if (twelveHour) {
                // Hour 0 gives 0 and is shown as 12, hour 12 likewise, and hour 13 becomes "01".
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += twoDigits(hour);
        } else if (at("nn")) {
            out += twoDigits(time.minute());
        } else if (at("SS")) {
            out += twoDigits(time.second());
        } else if (at("AM/PM")) {
            out += time.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM");
        } else {
            out += p.at(i);
            ++i;
        }
    }
    return out;
}

QString EntryDates::today(const QString& pattern) const {
    return format(m_context.clock.now(), pattern);
}

QString EntryDates::timestamp() const {
    return today(QStringLiteral("DDDD dd MMMM YYYY HH:nn:SS AM/PM"));
}

QString EntryDates::stndrdth() const {
    return suffixOf(m_context.clock.now().date().day());
}

QString EntryDates::entryTitle() const {
    const SessionValues& s = m_context.session;
    return s.ld[0] + s.ld[1] + QLatin1Char(' ') + s.blogmonthfull;
}

QString EntryDates::bookmark() const {
    const SessionValues& s = m_context.session;
    // The blanks inside the stored values are replaced after joining: "Thursday 17", "th" and
    // "December 2026" end as "thursday_17th_december_2026". EntryShape's anchor pattern takes no
    // white space, so a blank left here would keep the entry from being found again.
    QString mark = s.ld[0] + s.ld[1] + QLatin1Char('_') + s.blogmonthfull;
    mark.replace(QLatin1Char(' '), QLatin1Char('_'));
    return mark.toLower();
}

QString EntryDates::windowTitle() const {
    const SessionValues& s = m_context.session;
    return QStringLiteral("Inkwick - ") + entryTitle() + QStringLiteral(" (") + s.shortdate +
           QStringLiteral(") - ") + s.blogmonth;
}

void EntryDates::New(EntryBox& entry, const std::function<void()>& runTitleCommand,
                     const std::function<void(const QString&)>& setWindowTitle) {
    SessionValues& s = m_context.session;
    // One reading of the clock for all values: a New just before midnight must not give
    // a heading of one day and the month page of the next.
    const QDateTime now = m_context.clock.now();
    s.shortdate = format(now, QStringLiteral("YYYYMMDD"));
    s.ld[0] = format(now, QStringLiteral("DDDD D"));
    s.ld[1] = suffixOf(now.date().day());
    s.blogmonth = format(now, QStringLiteral("YYYY_MM"));
    s.blogmonthfull = format(now, QStringLiteral("MMMM YYYY"));
    s.longdate =
        s.ld[0] + QStringLiteral("<sup>") + s.ld[1] + QStringLiteral("</sup> ") + s.blogmonthfull;
    // The session values must be complete by now, since windowTitle reads them. The callback may
    // be empty, as it is by default.
    if (setWindowTitle)
        setWindowTitle(windowTitle());
    // The entry is emptied before the title command runs; the other way round, whatever the
    // command put into the entry would be wiped out.
    entry.setText(QString());
    if (runTitleCommand)
        runTitleCommand();
}

} // namespace inkwick
