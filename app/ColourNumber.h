// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QtGlobal>

namespace inkwick {

// Colour numbers as the settings keep them: 0x00BBGGRR, or a system colour number (high bit
// set) that stands for a colour of the desktop's palette.
QColor colourFromNumber(qint32 number);
// A chosen colour as 0x00BBGGRR.
qint32 numberFromColour(const QColor& colour);

} // namespace inkwick
