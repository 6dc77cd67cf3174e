// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/EntryDates.h"

#include "PagesFixture.h"
#include "testsupport/MemoryEntryBox.h"

namespace inkwick {
namespace {

using test::PagesFixture;

// Checks how EntryDates turns a moment into the texts of a blog entry: month names, day suffixes,
// formatted stamps, and the session values that New fills in. The first and third groups call
// static functions with explicit input. The others set a clock, run EntryDates over a context and
// compare its answers or the session afterwards.
class EntryDatesTest : public test::PagesFixture {};

TEST(GetMonth, NamesOnlyTheTwelveTwoDigitNumbers) {
    const QStringList names = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
    // Pads each number to two digits, so 3 is passed as "03" and must give names[2], "March".
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(EntryDates::GetMonth(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'))),
                  names[m - 1]);
    // Near misses give an empty string: out of range, a single digit, a stray space, or the letter
    // o in place of zero.
    for (const char* other : {"13", "00", "", "1", " 1", "01 ", "o1"})
        EXPECT_EQ(EntryDates::GetMonth(QString::fromLatin1(other)), QString()) << other;
}

TEST_F(EntryDatesTest, SuffixFollowsTheDayOfTheMonth) {
    // 11 to 13 sit beside 21 to 23 because a rule that looks at the last digit alone would get the
    // teens wrong.
    const std::pair<int, const char*> cases[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},
                                                 {11, "th"}, {12, "th"}, {13, "th"}, {21, "st"},
                                                 {22, "nd"}, {23, "rd"}, {30, "th"}, {31, "st"}};
    for (const auto& [day, suffix] : cases) {
        clock.set(QDateTime(QDate(2026, 12, day), QTime(8, 0)));
        EXPECT_EQ(EntryDates(context).stndrdth(), QLatin1String(suffix)) << day;
    }
}

TEST(EntryDatesFormat, TokensHoursAndLocaleNames) {
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    // Here MMMM is the month and nn the minutes. The AM/PM marker also switches HH to twelve
    // hours, so 21 prints as 09 and both midnight and noon print as 12.
    const QString stamp = QStringLiteral("DDDD dd MMMM YYYY HH:nn:SS AM/PM");
    struct Case {
        QDateTime at;
        QString pattern;
        QString expected;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 12, 17), QTime(21, 41, 7)), stamp,
         "Thursday 17 December 2026 09:41:07 PM"},
        {QDateTime(QDate(2026, 4, 1), QTime(0, 5, 9)), stamp,
         "Wednesday 01 April 2026 12:05:09 AM"},
        {QDateTime(QDate(2026, 4, 1), QTime(12, 0, 0)), stamp,
         "Wednesday 01 April 2026 12:00:00 PM"},
        {QDateTime(QDate(2026, 4, 1), QTime(23, 0, 0)), "HH:nn", "23:00"}, // no marker: 24 hours
        {QDateTime(QDate(2026, 4, 1), QTime(9, 0)), "YYYYMMDD", "20260401"},
        {QDateTime(QDate(2026, 4, 1), QTime(9, 0)), "DDDD D", "Wednesday 1"},
        {QDateTime(QDate(2026, 4, 1), QTime(9, 0)), "YYYY_MM", "2026_04"},
        {QDateTime(QDate(2026, 4, 1), QTime(9, 0)), "MMMM YYYY", "April 2026"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryDates::format(c.at, c.pattern, english), c.expected)
            << c.pattern.toStdString();

    // The names follow the locale passed in, while the comma and spaces of the pattern are kept as
    // written.
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(EntryDates::format(cases[0].at, QStringLiteral("DDDD D, MMMM YYYY"), german),
              QString::fromUtf8("Donnerstag 17, Dezember 2026"));
}

TEST_F(EntryDatesTest, NewStampsTheSessionThenEmptiesTheEntryAndAsksForATitle) {
    test::MemoryEntryBox entry(QStringLiteral("an old draft"));
    QStringList order;
    QString titleShown;
    EntryDates dates(context);
    // Blanks the session first, so the values checked below can only have come from New.
    session = SessionValues{}; // "new"
    dates.New(
        entry,
        [&] {
            order << QStringLiteral("title command");
            // The old draft must be gone by the time the title command runs, not merely when New
            // returns.
            EXPECT_EQ(entry.text(), QString());
        },
        [&](const QString& title) {
            order << QStringLiteral("window title");
            titleShown = title;
        });

    EXPECT_EQ(session.shortdate, "20261217");
    EXPECT_EQ(session.ld[0], "Thursday 17");
    EXPECT_EQ(session.ld[1], "th");
    EXPECT_EQ(session.blogmonth, "2026_12");
    EXPECT_EQ(session.blogmonthfull, "December 2026");
    EXPECT_EQ(session.longdate, "Thursday 17<sup>th</sup> December 2026");
    // The window title uses the plain form of the date, without the sup tags that longdate
    // carries, followed by shortdate and blogmonth.
    EXPECT_EQ(titleShown, "Inkwick - Thursday 17th December 2026 (20261217) - 2026_12");
    // The window title is set before the title command starts.
    EXPECT_EQ(order, QStringList({"window title", "title command"}));
    EXPECT_EQ(entry.text(), QString());
    EXPECT_EQ(dates.entryTitle(), "Thursday 17th December 2026");
    EXPECT_EQ(dates.bookmark(), "thursday_17th_december_2026");
    // Starting an entry queues nothing for upload.
    EXPECT_TRUE(uploads.lines().isEmpty());
}

TEST_F(EntryDatesTest, BookmarkIsLowerCaseWithUnderscoresAndNoLeadingZero) {
    clock.set(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    test::MemoryEntryBox entry;
    EntryDates dates(context);
    // An empty title command and no window title callback are both accepted; the session is
    // stamped all the same.
    dates.New(entry, {});
    EXPECT_EQ(dates.bookmark(), "wednesday_1st_april_2026");
    EXPECT_EQ(dates.entryTitle(), "Wednesday 1st April 2026");
}

// A clock that moves on a second every time it is read.
class TickingClock final : public Clock {
public:
    explicit TickingClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override {
        // Returns the time as it stood before the step, so the first reading is exactly the
        // starting moment.
        const QDateTime at = m_at;
        m_at = m_at.addSecs(1);
        return at;
    }

private:
    // Mutable because now is const in the Clock interface, yet each reading has to move the time
    // on.
    mutable QDateTime m_at;
};

TEST_F(EntryDatesTest, NewJustBeforeMidnightKeepsOneDay) {
    // The day, its suffix and the month must come from the same moment.
    const TickingClock ticking(QDateTime(QDate(2026, 11, 30), QTime(23, 59, 58)));
    // Same session and values as the fixture, with only the clock swapped, so the results can
    // still be read from session.
    PublishContext ticked{values, session, uploads, settings, tarrow, ticking, ui};
    test::MemoryEntryBox entry;
    // The first two readings fall at 23:59:58 and 23:59:59 on 30 November, and the third is
    // already 1 December. Fetching the time afresh for each value could pair "Monday 30" with
    // "December 2026".
    EntryDates(ticked).New(entry, {});
    EXPECT_EQ(session.shortdate, "20261130");
    EXPECT_EQ(session.blogmonth, "2026_11");
    EXPECT_EQ(session.blogmonthfull, "November 2026");
    EXPECT_EQ(session.longdate, "Monday 30<sup>th</sup> November 2026");
}

} // namespace
} // namespace inkwick
