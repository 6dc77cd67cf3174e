// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

namespace inkwick {

// The picture as 32-bit pixels 0xffRRGGBB, with transparent parts put on white: how icons,
// cursors and clipboard pictures with an alpha channel become plain bitmaps.
QImage onWhite(const QImage& picture);

} // namespace inkwick
