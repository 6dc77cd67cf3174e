// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Legalise.h"

namespace inkwick {

// Strips t in place, then returns a copy; text made only of removed characters ends up empty.
QString Legalise(QString& t, bool ex) {
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        t.remove(c);
    if (ex)
        t.remove(QLatin1Char(' '));
    return t;
}

} // namespace inkwick
