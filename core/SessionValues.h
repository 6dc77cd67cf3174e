// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>

namespace inkwick {

// The date values of the entry under way. shortdate "new" means no entry has been begun.
struct SessionValues {
    QString shortdate = QStringLiteral("new");
    QString longdate;
    QString blogmonth;
    QString blogmonthfull;
    std::array<QString, 2> ld; // ld[0] "Thursday 17", ld[1] "th"

    bool operator==(const SessionValues&) const = default;
};

} // namespace inkwick
