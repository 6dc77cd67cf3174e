// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace inkwick {

class DirectBitmap;

// A thumbnail frame of `frame` pixels with a white background and `picture` drawn over
// `target`, scaled by area averaging (every source pixel counts, unlike nearest-pixel
// sampling). Format RGB32.
QImage drawThumbnail(const QImage& picture, QSize frame, QRect target);

// The picture scaled to `size` by area averaging.
QImage scaleSmooth(const QImage& picture, QSize size);

// The same for a bitmap file whose rows are read as they lie, a band at a time. Throws
// FileError when the file cannot be read or has become shorter.
QImage drawThumbnail(const DirectBitmap& picture, QSize frame, QRect target);
QImage scaleSmooth(const DirectBitmap& picture, QSize size);

} // namespace inkwick
