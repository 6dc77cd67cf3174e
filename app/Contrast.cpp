// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Contrast.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

namespace inkwick {

double Contrast::luminance(const QColor& colour) {
    // Undoes the sRGB encoding: a straight line near black, a power curve above it.
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black 0.
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The order of a and b does not matter. White and black give 1.05 / 0.05 = 21.
double Contrast::ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double Contrast::ofPicture(const QImage& picture, const QColor& background) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<double> ratios;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha < 128)
                continue;
            // Adding 127 before dividing by 255 rounds to the nearest whole number.
            const auto over = [alpha](int fore, int back) {
                return (fore * alpha + back * (255 - alpha) + 127) / 255;
            };
            const QColor seen(over(qRed(line[x]), background.red()),
                              over(qGreen(line[x]), background.green()),
                              over(qBlue(line[x]), background.blue()));
            ratios.push_back(ratio(seen, background));
        }
    }
    // Without a visible pixel, quarter would be end(), which must not be read.
    if (ratios.empty())
        return 1.0;
    // The weakest of the strongest quarter: of 8 ratios, index 6, with one more sorted after it.
    const auto quarter = ratios.begin() + std::ptrdiff_t(ratios.size() * 3 / 4);
    std::nth_element(ratios.begin(), quarter, ratios.end());
    return *quarter;
}

} // namespace inkwick
