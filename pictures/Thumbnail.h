// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace inkwick {

class cDIBSection;

// A thumbnail frame of `frame` pixels with a white background and `picture` drawn over
// `target`, scaled by area averaging (every source pixel counts, unlike nearest-pixel
// sampling). Format RGB32.
QImage drawThumbnail(const QImage& picture, QSize frame, QRect target);

// The picture scaled to `size` by area averaging.
QImage scaleSmooth(const QImage& picture, QSize size);

// The same for a picture held in a picture buffer, read where it lies.
QImage drawThumbnail(const cDIBSection& picture, QSize frame, QRect target);
QImage scaleSmooth(const cDIBSection& picture, QSize size);

} // namespace inkwick
