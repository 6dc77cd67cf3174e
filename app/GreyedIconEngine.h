// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QIcon>
#include <QIconEngine>
#include <QImage>

namespace inkwick {

// An icon whose disabled look is its picture in the palette's disabled colours. Qt's own
// disabled look leaves dark pictures dark, so a locked button with a black picture would
// still look as if it could be pressed. Every other look is the wrapped icon's own.
class GreyedIconEngine final : public QIconEngine {
public:
    explicit GreyedIconEngine(const QIcon& base) : m_base(base) {}

    // The icon with the greyed disabled look.
    static QIcon icon(const QIcon& base);

    // Dark parts of the picture become `ink`, light parts `paper`, the shades between
    // in proportion; transparency stays as it was.
    static QImage greyed(const QImage& image, const QColor& ink, const QColor& paper);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override { return m_base.name(); }
    bool isNull() override { return m_base.isNull(); }
    QString key() const override { return QStringLiteral("inkwick-greyed"); }
    QIconEngine* clone() const override { return new GreyedIconEngine(m_base); }

private:
    QPixmap look(QPixmap pixmap, QIcon::Mode mode) const;

    QIcon m_base;
};

} // namespace inkwick
