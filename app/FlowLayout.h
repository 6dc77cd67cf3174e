// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLayout>
#include <QList>

namespace inkwick {

// Lays its widgets out left to right at their own sizes, top-aligned, and starts a new line
// when the next one would not fit the width. The button row uses it so that a window
// narrower than the row (a small screen, a large scale factor) still shows every group. An
// item that can grow sideways (its widget's horizontal size policy expands) takes what is
// left of its line, up to its widget's maximum width.
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr) : QLayout(parent) {}
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(m_items.size()); }

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Everything on one line.
    QSize sizeHint() const override;
    // The widest item: narrower than that, an item would be cut.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in the rectangle's width (only measures when `place` is false) and
    // returns the height they take, margins included.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
};

} // namespace inkwick
