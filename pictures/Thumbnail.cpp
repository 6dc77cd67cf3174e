#include "pictures/Thumbnail.h"

#include "pictures/OnWhite.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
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

} // namespace

QImage scaleSmooth(const QImage& picture, QSize size) {
    const QImage source = onWhite(picture);
    if (source.size() == size || source.isNull() || size.isEmpty())
        return source;
    // Our own resampling, on this thread: the image library's smooth scaling shares large
    // pictures out among worker threads and waits for ever when they cannot be started.
    const int sw = source.width(), sh = source.height(), dw = size.width(), dh = size.height();
    const std::vector<Taps> across = tapsFor(sw, dw), down = tapsFor(sh, dh);

    // Rows first, into dw × sh × 3 channels, then columns.
    std::vector<float> rows(std::size_t(dw) * std::size_t(sh) * 3);
    for (int y = 0; y < sh; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        float* out = rows.data() + std::size_t(y) * std::size_t(dw) * 3;
        for (int x = 0; x < dw; ++x) {
            const Taps& t = across[std::size_t(x)];
            float r = 0, g = 0, b = 0;
            for (std::size_t i = 0; i < t.weights.size(); ++i) {
                const QRgb p = in[t.first + int(i)];
                r += t.weights[i] * float(qRed(p));
                g += t.weights[i] * float(qGreen(p));
                b += t.weights[i] * float(qBlue(p));
            }
            out[3 * x] = r;
            out[3 * x + 1] = g;
            out[3 * x + 2] = b;
        }
    }

    QImage scaled(size, QImage::Format_RGB32);
    if (scaled.isNull())
        return scaled;
    std::vector<float> sum(std::size_t(dw) * 3);
    const auto channel = [](float v) { return std::clamp(int(std::lround(v)), 0, 255); };
    for (int y = 0; y < dh; ++y) {
        const Taps& t = down[std::size_t(y)];
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (std::size_t i = 0; i < t.weights.size(); ++i) {
            const float* row = rows.data() + std::size_t(t.first + int(i)) * std::size_t(dw) * 3;
            for (std::size_t k = 0; k < sum.size(); ++k)
                sum[k] += t.weights[i] * row[k];
        }
        auto* out = reinterpret_cast<QRgb*>(scaled.scanLine(y));
        for (int x = 0; x < dw; ++x)
            out[x] = qRgb(channel(sum[3 * std::size_t(x)]), channel(sum[3 * std::size_t(x) + 1]),
                          channel(sum[3 * std::size_t(x) + 2]));
    }
    return scaled;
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
