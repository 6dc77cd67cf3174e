// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/OnWhite.h"

namespace inkwick {

QImage onWhite(const QImage& picture) {
    if (picture.isNull() || picture.format() == QImage::Format_RGB32)
        return picture;
    QImage out(picture.size(), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const QList<QRgb> colours = picture.colorTable();
    // One row at a time: the image library converts a row on the calling thread, while a
    // whole large picture is shared out among worker threads, and when those cannot be
    // started (a tight memory limit) it waits for them for ever.
    for (int y = 0; y < picture.height(); ++y) {
        QImage row(picture.constScanLine(y), picture.width(), 1, picture.bytesPerLine(),
                   picture.format());
        if (!colours.isEmpty())
            row.setColorTable(colours);
        const QImage premultiplied = row.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const auto* in = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(0));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Over white: each channel gains what the pixel lets through.
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = in[x];
            const int through = 255 - qAlpha(p);
            line[x] = qRgb(qRed(p) + through, qGreen(p) + through, qBlue(p) + through);
        }
    }
    return out;
}

} // namespace inkwick
