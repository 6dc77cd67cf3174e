// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ColourNumber.h"

#include "core/EditorLook.h"

#include <QGuiApplication>
#include <QPalette>

namespace inkwick {

QColor colourFromNumber(qint32 number) {
    if (number < 0) {
        // System colours follow the desktop's palette. Only the two the editor uses by
        // default have a meaning here; any other falls back to the text colour.
        const QPalette palette = QGuiApplication::palette();
        if (number == SystemWindow)
            return palette.color(QPalette::Base);
        return palette.color(QPalette::Text);
    }
    const auto n = static_cast<quint32>(number);
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

qint32 numberFromColour(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return qint32(quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16));
}

} // namespace inkwick
