// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

#include <array>

namespace inkwick {

// One choice of the thumbnail size list.
struct PicturePreset {
    const char* text;
    qint16 width;  // -1 for "Actual": no thumbnail
    qint16 height; // 0 for "Actual"
    bool stretch;  // frame follows the picture's proportions, picture stretched over it
};

inline constexpr int PicturePresetCount = 7;
inline constexpr int ActualPresetIndex = 6;

// "Small", "Medium", "Large", "Small (4:3)", "Medium (4:3)", "Large (4:3)", "Actual".
const std::array<PicturePreset, PicturePresetCount>& picturePresets();

// Rounds to the nearest whole number, a half to the even neighbour.
int roundHalfEven(double value);

// The thumbnail frame for a picture of the given size under a stretching preset whose
// frame is `frame`: a picture wider than high keeps the frame's width and gets its
// proportional height, any other keeps the frame's height and gets its proportional
// width. Not rounded.
QSizeF thumbFrameSize(QSize picture, QSize frame);

// Where img2pic draws a picture of size `image` into a frame of size `frame` (whole
// pixels) for the preset index: the whole frame for indexes 0 to 2; otherwise the picture
// fitted inside and centred, with 32-bit float arithmetic. Not rounded.
QRectF img2picRect(int presetIndex, QSize frame, QSize image);

// The fractional frame or drawing rectangle in whole pixels (half to even), at least one
// pixel wide and high.
QSize toPixels(QSizeF size);
QRect toPixels(QRectF rect);

// The width and height in the header of a PNG file, or 0 × 0 when the file cannot be read
// or bytes 1 to 3 are not "PNG". Reads the full 32-bit values.
QSize PNGWH(const QString& fn);

// The size at which the entry shows a PNG of size `png` (0 × 0 unknown) under the
// preset's picw × pich; each side at least 1.
QSize pngDisplaySize(QSize png, qint16 picw, qint16 pich);

} // namespace inkwick
