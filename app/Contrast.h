// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

class QImage;

namespace inkwick {

// How well one colour stands out against another, as the web's accessibility guidelines
// measure it: from 1 (the same) to 21 (black on white). 3 is their least for pictures that
// carry meaning, such as the buttons' icons.
class Contrast {
public:
    static constexpr double leastForIcons = 3.0;

    static double luminance(const QColor& colour);
    static double ratio(const QColor& a, const QColor& b);
    // How well a picture's drawing stands out against `background`: the contrast that the
    // strongest quarter of its visible pixels (laid over the background) reaches. Edges that
    // are smoothed, and small parts in softer colours, do not count against it.
    static double ofPicture(const QImage& picture, const QColor& background);
};

} // namespace inkwick
