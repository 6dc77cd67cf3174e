#include "pictures/Thumbnail.h"

#include <QPainter>

namespace inkwick {

QImage scaleSmooth(const QImage& picture, QSize size) {
    if (picture.size() == size)
        return picture;
    // Qt's smooth scaling averages every source pixel under a target pixel when it
    // reduces (a box filter), and interpolates when it enlarges.
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage drawThumbnail(const QImage& picture, QSize frame, QRect target) {
    QImage out(frame, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(target.topLeft(), scaleSmooth(picture, target.size()));
    painter.end();
    return out;
}

} // namespace inkwick
