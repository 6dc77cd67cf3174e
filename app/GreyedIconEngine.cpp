// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GreyedIconEngine.h"

#include "app/Contrast.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace inkwick {

// Wraps an icon and adapts its pictures to the application's palette each time one is asked for.
// paint() and pixmap() both go through scaledPixmap(), which gets the picture from base() and
// passes it to look(); that greys it, turns it over or leaves it alone. base() makes the wrapped
// icon on first need and keeps it for later drawing and size queries.
QIcon GreyedIconEngine::icon(const QIcon& base) {
    return QIcon(new GreyedIconEngine(base));
}

QIcon GreyedIconEngine::madeOnFirstUse(Maker make) {
    return QIcon(new GreyedIconEngine(std::move(make)));
}

// A copy of an engine not yet made gets the maker and makes its own icon later. Once made, only
// m_base can be passed on, since base() has cleared the maker.
QIconEngine* GreyedIconEngine::clone() const {
    return m_made ? new GreyedIconEngine(m_base) : new GreyedIconEngine(m_make);
}

const QIcon& GreyedIconEngine::base() {
    if (!m_made) {
        // Set before the maker runs, so a call that came back here from within it would get the
        // still null icon instead of running the maker again.
        m_made = true;
        m_base = m_make();
        m_make = nullptr;
    }
    return m_base;
}

QImage GreyedIconEngine::greyed(const QImage& image, const QColor& ink, const QColor& paper) {
    // This format keeps colours unmultiplied by alpha, so they can be mixed without regard to the
    // transparency.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const auto mix = [](int dark, int light, int grey) {
        // The 127 rounds to the nearest value: dark 100, light 200 and grey 130 give 38627 / 255 =
        // 151, where plain division would cut 150.98 down to 150.
        return (dark * (255 - grey) + light * grey + 127) / 255;
    };
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb pixel = line[x];
            const int grey = qGray(pixel);
            line[x] =
                qRgba(mix(ink.red(), paper.red(), grey), mix(ink.green(), paper.green(), grey),
                      mix(ink.blue(), paper.blue(), grey), qAlpha(pixel));
        }
    }
    return out;
}

QImage GreyedIconEngine::turnedOver(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QColor colour = QColor::fromRgba(line[x]);
            float hue = 0;
            float saturation = 0;
            float lightness = 0;
            float alpha = 0;
            colour.getHslF(&hue, &saturation, &lightness, &alpha);
            line[x] = QColor::fromHslF(hue, saturation, 1.0f - lightness, alpha).rgba();
        }
    }
    return out;
}

QPixmap GreyedIconEngine::look(QPixmap pixmap, QIcon::Mode mode) const {
    if (pixmap.isNull())
        return pixmap;
    const QPalette palette = QGuiApplication::palette();
    // Put back on the new pixmaps below, so that they show at the same size as the picture they
    // replace.
    const qreal ratio = pixmap.devicePixelRatio();
    if (mode != QIcon::Disabled) {
        const QColor background = palette.color(QPalette::Active, QPalette::Button);
        const QImage own = pixmap.toImage();
        if (Contrast::ofPicture(own, background) >= Contrast::leastForIcons)
            return pixmap;
        const QImage variant = turnedOver(own);
        // The variant has to be strictly better. A mid-grey of lightness 0.5 turns over into
        // itself, so such a picture stays as it is.
        if (Contrast::ofPicture(variant, background) <= Contrast::ofPicture(own, background))
            return pixmap;
        QPixmap turned = QPixmap::fromImage(variant);
        turned.setDevicePixelRatio(ratio);
        return turned;
    }
    QPixmap grey = QPixmap::fromImage(
        greyed(pixmap.toImage(), palette.color(QPalette::Disabled, QPalette::ButtonText),
               palette.color(QPalette::Disabled, QPalette::Button)));
    grey.setDevicePixelRatio(ratio);
    return grey;
}

void GreyedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                             QIcon::State state) {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
}

QPixmap GreyedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap GreyedIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                                       qreal scale) {
    // The disabled look starts from the normal picture, so that look() does not grey one that is
    // greyed already. look() still gets the mode that was asked for.
    const QIcon::Mode drawn = mode == QIcon::Disabled ? QIcon::Normal : mode;
    return look(base().pixmap(size, scale, drawn, state), mode);
}

QSize GreyedIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return base().actualSize(size, mode, state);
}

QList<QSize> GreyedIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return base().availableSizes(mode, state);
}

} // namespace inkwick
