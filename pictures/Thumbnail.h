#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace inkwick {

// A thumbnail frame of `frame` pixels with a white background and `picture` drawn over
// `target`, scaled by area averaging (every source pixel counts, unlike nearest-pixel
// sampling). Format RGB32.
QImage drawThumbnail(const QImage& picture, QSize frame, QRect target);

// The picture scaled to `size` by area averaging.
QImage scaleSmooth(const QImage& picture, QSize size);

} // namespace inkwick
