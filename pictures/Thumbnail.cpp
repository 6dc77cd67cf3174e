// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/Thumbnail.h"

#include "pictures/BitmapRows.h"
#include "pictures/DirectBitmap.h"
#include "pictures/OnWhite.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace inkwick {

namespace {

// The source pixels that make up one target pixel along one axis, and their weights.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Taps> tapsFor(int source, int target) {
    std::vector<Taps> taps(static_cast<std::size_t>(target));
    const double scale = double(source) / target;
    for (int d = 0; d < target; ++d) {
        Taps& t = taps[std::size_t(d)];
        if (scale >= 1) {
            // Reducing: every source pixel under the target pixel, by how much of it lies
            // there (a box filter).
            const double lo = d * scale, hi = (d + 1) * scale;
            t.first = int(std::floor(lo));
            const int last = std::min(int(std::ceil(hi)), source) - 1;
            for (int s = t.first; s <= last; ++s)
                t.weights.push_back(
                    float((std::min(hi, s + 1.0) - std::max(lo, double(s))) / scale));
        } else {
            // Enlarging: between the two nearest source pixels.
            const double at = std::clamp((d + 0.5) * scale - 0.5, 0.0, double(source - 1));
            t.first = int(at);
            const float f = float(at - t.first);
            t.weights.push_back(1 - f);
            if (f > 0)
                t.weights.push_back(f);
        }
    }
    return taps;
}

// Area averaging of sw × sh pixels, drawing row y starting at row(y): Step bytes a pixel,
// of which bytes Blue, Green and Red hold those channels.
template <int Step, int Blue, int Green, int Red, typename Rows>
QImage scaleRows(int sw, int sh, QSize size, Rows row) {
    // Our own resampling, on this thread: the image library's smooth scaling shares large
    // pictures out among worker threads and waits for ever when they cannot be started.
    const int dw = size.width(), dh = size.height();
    const std::vector<Taps> across = tapsFor(sw, dw), down = tapsFor(sh, dh);

    QImage scaled(size, QImage::Format_RGB32);
    if (scaled.isNull())
        return scaled;

    // Each source row is reduced across once, into dw × 3 channels, and kept while target
    // rows still take it: a ring of as many rows as one target row takes at most, never the
    // whole picture. Source rows are asked for from the top down.
    std::size_t held = 1;
    for (const Taps& t : down)
        held = std::max(held, t.weights.size());
    const std::size_t width = std::size_t(dw) * 3;
    std::vector<float> rows(width * held);
    const auto reduce = [&](int y) {
        const quint8* in = row(y);
        float* out = rows.data() + std::size_t(y) % held * width;
        for (int x = 0; x < dw; ++x) {
            const Taps& t = across[std::size_t(x)];
            const std::size_t n = t.weights.size();
            const quint8* p = in + std::ptrdiff_t(t.first) * Step;
            float r = t.weights[0] * float(p[Red]);
            float g = t.weights[0] * float(p[Green]);
            float b = t.weights[0] * float(p[Blue]);
            if (n > 1) {
                // Every pixel between the first and the last lies wholly under the target
                // pixel and weighs the same: summed as integers, weighed once. A photo
                // reduced to a thumbnail spends nearly all its time here.
                quint64 ir = 0, ig = 0, ib = 0;
                const quint8* q = p + Step;
                for (std::size_t i = 1; i + 1 < n; ++i, q += Step) {
                    ir += q[Red];
                    ig += q[Green];
                    ib += q[Blue];
                }
                const float mid = n > 2 ? t.weights[1] : 0.0f, last = t.weights[n - 1];
                r += mid * float(ir) + last * float(q[Red]);
                g += mid * float(ig) + last * float(q[Green]);
                b += mid * float(ib) + last * float(q[Blue]);
            }
            out[3 * x] = r;
            out[3 * x + 1] = g;
            out[3 * x + 2] = b;
        }
    };

    std::vector<float> sum(width);
    int next = 0; // the next source row to reduce
    const auto channel = [](float v) { return std::clamp(int(std::lround(v)), 0, 255); };
    for (int y = 0; y < dh; ++y) {
        const Taps& t = down[std::size_t(y)];
        next = std::max(next, t.first);
        for (; next < t.first + int(t.weights.size()); ++next)
            reduce(next);
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (std::size_t i = 0; i < t.weights.size(); ++i) {
            const float* from = rows.data() + std::size_t(t.first + int(i)) % held * width;
            for (std::size_t k = 0; k < sum.size(); ++k)
                sum[k] += t.weights[i] * from[k];
        }
        auto* out = reinterpret_cast<QRgb*>(scaled.scanLine(y));
        for (int x = 0; x < dw; ++x)
            out[x] = qRgb(channel(sum[3 * std::size_t(x)]), channel(sum[3 * std::size_t(x) + 1]),
                          channel(sum[3 * std::size_t(x) + 2]));
    }
    return scaled;
}

} // namespace

QImage scaleSmooth(const QImage& picture, QSize size) {
    const QImage source = onWhite(picture);
    if (source.size() == size || source.isNull() || size.isEmpty())
        return source;
    const auto row = [&](int y) { return source.constScanLine(y); };
    // A pixel 0xffRRGGBB as bytes in memory.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        return scaleRows<4, 0, 1, 2>(source.width(), source.height(), size, row);
    else
        return scaleRows<4, 3, 2, 1>(source.width(), source.height(), size, row);
}

QImage scaleSmooth(const DirectBitmap& picture, QSize size) {
    if (size.isEmpty())
        return QImage();
    BitmapRows rows(picture);
    const auto row = [&](int y) { return rows.row(y); };
    if (picture.bytesPerPixel() == 3)
        return scaleRows<3, 0, 1, 2>(picture.width(), picture.height(), size, row);
    return scaleRows<4, 0, 1, 2>(picture.width(), picture.height(), size, row);
}

namespace {

// The scaled picture at the target's place in a white frame.
QImage framed(const QImage& scaled, QSize frame, QRect target) {
    QImage out(frame, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(target.topLeft(), scaled);
    painter.end();
    return out;
}

// A picture that could not be scaled for want of memory fails the thumbnail: framed, it would
// be a white one.
const QImage& scaledOrFail(const QImage& scaled, QRect target) {
    if (scaled.isNull() && !target.isEmpty())
        throw std::bad_alloc();
    return scaled;
}

} // namespace

QImage drawThumbnail(const QImage& picture, QSize frame, QRect target) {
    if (picture.isNull())
        return framed(picture, frame, target);
    return framed(scaledOrFail(scaleSmooth(picture, target.size()), target), frame, target);
}

QImage drawThumbnail(const DirectBitmap& picture, QSize frame, QRect target) {
    return framed(scaledOrFail(scaleSmooth(picture, target.size()), target), frame, target);
}

} // namespace inkwick
