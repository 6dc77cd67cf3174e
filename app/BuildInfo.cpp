// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BuildInfo.h"

#include "core/AppPaths.h"

#include <QUrl>

namespace inkwick {

// Hands out texts fixed at build time by macros; only the manual's address is worked out at run
// time, from the data folder, when the build sets none.
QString BuildInfo::version() {
    return QStringLiteral(INKWICK_VERSION);
}

QString BuildInfo::company() {
    return QStringLiteral(INKWICK_COMPANY);
}

QString BuildInfo::website() {
    return QStringLiteral(INKWICK_WEBSITE);
}

QString BuildInfo::feedbackEmail() {
    return QStringLiteral(INKWICK_FEEDBACK_EMAIL);
}

QString BuildInfo::helpAddress(const QString& section) {
    QString address = QStringLiteral(INKWICK_HELP_ADDRESS);
    if (address.isEmpty())
        address = QUrl::fromLocalFile(AppPaths::dataFolder() + QStringLiteral("/docs/index.html"))
                      .toString();
    // The anchor is added to whichever address was chosen, so "options" also works on the local
    // page.
    return section.isEmpty() ? address : address + QLatin1Char('#') + section;
}

} // namespace inkwick
