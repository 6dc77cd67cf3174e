// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <functional>

namespace inkwick {

// An icon that follows the palette. Its disabled look is its picture in the palette's
// disabled colours: Qt's own disabled look leaves dark pictures dark, so a locked button with
// a black picture would still look as if it could be pressed. Every other look is the wrapped
// icon's own, unless that picture hardly stands out against the palette's buttons (dark
// pictures under a dark palette): then its dark variant is drawn, each colour with its
// lightness turned over (dark grey becomes light grey, dark blue light blue).
//
// The wrapped icon may also be made on first use: looking up the desktop's icon theme and
// reading the pictures then waits until a button is first drawn instead of holding up the
// window's construction. Only drawing and measuring make it; its name and whether it is null do
// not (a made-later icon always has a picture to fall back on).
class GreyedIconEngine final : public QIconEngine {
public:
    using Maker = std::function<QIcon()>;
    explicit GreyedIconEngine(const QIcon& base) : m_base(base), m_made(true) {}
    explicit GreyedIconEngine(Maker make) : m_make(std::move(make)) {}

    // The icon with the greyed disabled look.
    static QIcon icon(const QIcon& base);
    // The same, with the wrapped icon made when the icon is first drawn or measured.
    static QIcon madeOnFirstUse(Maker make);

    // Dark parts of the picture become `ink`, light parts `paper`, the shades between
    // in proportion; transparency stays as it was.
    static QImage greyed(const QImage& image, const QColor& ink, const QColor& paper);
    // The picture with every colour's lightness turned over; hue, saturation and
    // transparency stay.
    static QImage turnedOver(const QImage& image);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override { return m_made ? m_base.name() : QString(); }
    bool isNull() override { return m_made && m_base.isNull(); }
    QString key() const override { return QStringLiteral("inkwick-greyed"); }
    QIconEngine* clone() const override;

private:
    QPixmap look(QPixmap pixmap, QIcon::Mode mode) const;
    const QIcon& base();

    QIcon m_base;
    Maker m_make;
    bool m_made = false;
};

} // namespace inkwick
