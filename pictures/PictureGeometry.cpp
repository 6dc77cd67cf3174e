// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/PictureGeometry.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace inkwick {

// Works out every size a picture import needs, without touching pixels. For a thumbnail, the
// import passes thumbFrameSize through toPixels for stretching presets, then gives that
// whole-pixel frame to img2picRect and rounds its result too. The order of this table matters,
// because img2picRect takes indexes 0 to 2 as the stretching ones. For a PNG, PNGWH reads the
// header and pngDisplaySize scales what it finds.
const std::array<PicturePreset, PicturePresetCount>& picturePresets() {
    static constexpr std::array<PicturePreset, PicturePresetCount> presets{{
        {"Small", 148, 111, true},
        {"Medium", 444, 333, true},
        {"Large", 888, 666, true},
        {"Small (4:3)", 148, 111, false},
        {"Medium (4:3)", 444, 333, false},
        {"Large (4:3)", 888, 666, false},
        {"Actual", -1, 0, false},
    }};
    return presets;
}

int roundHalfEven(double value) {
    // rint rounds in the current mode, which is to nearest with halves to even.
    const double r = std::rint(value);
    // Written as a negation so that NaN, which fails both comparisons, is caught too and gives the
    // lowest int; converting an out-of-range double to int is undefined.
    if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max()))
        return r > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return int(r);
}

QSizeF thumbFrameSize(QSize picture, QSize frame) {
    const double w = picture.width();
    const double h = picture.height();
    if (w > h)
        return {double(frame.width()), h / w * frame.width()};
    // Here w <= h, so this guards the division below. A 3000 × 4000 picture in 148 × 111 gives
    // 83.25 × 111.
    if (h <= 0)
        return QSizeF(frame);
    return {w / h * frame.height(), double(frame.height())};
}

QRectF img2picRect(int presetIndex, QSize frame, QSize image) {
    const float sw = float(frame.width());
    const float sh = float(frame.height());
    if (presetIndex <= 2 || image.width() <= 0 || image.height() <= 0)
        return {0.0, 0.0, sw, sh};
    const float iw = float(image.width());
    const float ih = float(image.height());
    const float r1 = iw / ih;
    const float r2 = ih / iw;
    const float r3 = sh / sw;
    // A 1600 × 900 picture in 444 × 333 has 0.75 > 0.5625: full width, height 249.75, top 41.625.
    if (r3 > r2) {
        const float height = sw / r1;
        return {0.0, sh / 2.0f - height / 2.0f, sw, height};
    }
    const float width = sh / r2;
    return {sw / 2.0f - width / 2.0f, 0.0, width, sh};
}

QSize toPixels(QSizeF size) {
    return {std::max(1, roundHalfEven(size.width())), std::max(1, roundHalfEven(size.height()))};
}

QRect toPixels(QRectF rect) {
    return {roundHalfEven(rect.left()), roundHalfEven(rect.top()),
            std::max(1, roundHalfEven(rect.width())), std::max(1, roundHalfEven(rect.height()))};
}

QSize PNGWH(const QString& fn) {
    QFile file(fn);
    if (!file.open(QIODevice::ReadOnly))
        return {0, 0};
    const QByteArray head = file.read(24);
    if (head.size() < 4 || head.mid(1, 3) != "PNG" || head.size() < 24)
        return {0, 0};
    const auto be32 = [&head](int at) {
        quint32 v = 0;
        // Most significant byte first; the quint8 cast stops bytes from 0x80 up being
        // sign-extended over the higher ones.
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | quint8(head.at(at + i));
        // A PNG dimension is at most 2^31 - 1; anything above is not a size.
        return v > quint32(std::numeric_limits<int>::max()) ? 0 : int(v);
    };
    const int width = be32(16);
    const int height = be32(20);
    if (width == 0 || height == 0)
        return {0, 0};
    return {width, height};
}

QSize pngDisplaySize(QSize png, qint16 picw, qint16 pich) {
    const double pw = png.width();
    const double ph = png.height();
    // Testing the width is enough for sizes from PNGWH, which zeroes both sides or neither.
    if (pw == 0)
        return {picw, pich};
    // A very long picture still gets a pixel across, never an invisible 0.
    if (pw <= ph)
        return {std::max(1, roundHalfEven(pw / ph * pich)), pich};
    // A 2000 × 1 picture at width 444 computes 0.222, which rounds to 0 and is raised to 1.
    return {picw, std::max(1, roundHalfEven(ph / pw * picw))};
}

} // namespace inkwick
