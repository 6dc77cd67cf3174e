// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FlowLayout.h"

#include <QWidget>

namespace inkwick {

// Wraps items into lines. One routine, arrange(), both measures for heightForWidth() and places
// for setGeometry(), so the height asked for follows the same line breaks as the placing. Items
// that report themselves empty take no room or spacing in either size hint or in arrange(). The
// layout owns the items in its list: the destructor deletes those still there, while takeAt()
// hands one over to its caller.
FlowLayout::~FlowLayout() {
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const {
    // The height of 0 does no harm, as arrange() reads only the position and width.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // Spacing is added from the second shown item on: three items 50 wide with spacing 6 give
        // 50 + 56 + 56 = 162.
        width += size.width() + (shown++ > 0 ? spacing() : 0);
        height = qMax(height, size.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const {
    QSize widest;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            widest = widest.expandedTo(item->sizeHint());
    const QMargins m = contentsMargins();
    return widest + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint();
        // A new line when this item would pass the right edge, unless it is the first of
        // its line (then it is simply cut off, as in a window narrower than any group).
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + spacing();
            lineHeight = 0;
        }
        // QRect's right() is the last pixel inside, hence the + 1: in an area from 0 to 299 with x
        // at 200, 100 pixels are left.
        if (item->expandingDirections() & Qt::Horizontal)
            size.setWidth(qBound(size.width(), area.right() + 1 - x, item->maximumSize().width()));
        if (place)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + spacing();
        lineHeight = qMax(lineHeight, size.height());
    }
    const QMargins m = contentsMargins();
    return y + lineHeight - rect.y() + m.bottom();
}

} // namespace inkwick
