// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EditorLookStyle.h"

#include "app/ColourNumber.h"

#include <QFont>
#include <QPalette>

namespace inkwick {

void applyEditorLook(QWidget& box, const EditorLook& look, qreal fallbackSize) {
    QFont font(look.fontName);
    font.setPointSizeF(look.fontSize > 0 ? look.fontSize : fallbackSize);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    font.setUnderline(look.underline);
    font.setStrikeOut(look.strikethrough);
    // A font that is not installed falls back to a fixed-pitch one, like the default.
    font.setStyleHint(QFont::TypeWriter);
    box.setFont(font);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Text, colourFromNumber(look.foreColour));
    palette.setColor(QPalette::Base, colourFromNumber(look.backColour));
    box.setPalette(palette);
}

} // namespace inkwick
