// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"

namespace inkwick::test {

// A clock that stands still until a test moves it.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    // Local date and time, e.g. FixedClock(2026, 12, 17, 9, 30).
    FixedClock(int y, int m, int d, int hh = 12, int mm = 0, int ss = 0)
        : m_at(QDate(y, m, d), QTime(hh, mm, ss)) {}

    QDateTime now() const override { return m_at; }
    void set(QDateTime at) { m_at = std::move(at); }
    void advance(qint64 seconds) { m_at = m_at.addSecs(seconds); }

private:
    QDateTime m_at;
};

} // namespace inkwick::test
