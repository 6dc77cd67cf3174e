// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainAreaLayout.h"

#include <QWidget>
#include <QWidgetItem>

namespace inkwick {

// Arranges two slots, a top row and the entry below it. setTop and setEntry fill them, and
// setGeometry places the row first and gives the entry what is left. The layout owns the two items
// but not the widgets in them, so replacing or deleting an item leaves its widget alive. For Qt's
// index based calls the filled slots count as a list without gaps, so the entry has index 0 while
// there is no top row.
MainAreaLayout::~MainAreaLayout() {
    delete m_top;
    delete m_entry;
}

void MainAreaLayout::setTop(QWidget* widget) {
    addChildWidget(widget);
    delete m_top;
    m_top = new QWidgetItem(widget);
    invalidate();
}

void MainAreaLayout::setEntry(QWidget* widget) {
    addChildWidget(widget);
    // LivePreview relies on the old widget outliving its item: it replaces the entry box by a
    // splitter that holds this same box.
    delete m_entry;
    m_entry = new QWidgetItem(widget);
    invalidate();
}

// The layout owns whatever it is handed here, so an item that finds both slots taken is deleted
// and not leaked.
void MainAreaLayout::addItem(QLayoutItem* item) {
    // Items come only through setTop and setEntry; anything else fills the free slot.
    if (!m_top)
        m_top = item;
    else if (!m_entry)
        m_entry = item;
    else
        delete item;
}

QLayoutItem* MainAreaLayout::itemAt(int index) const {
    QList<QLayoutItem*> items;
    if (m_top)
        items << m_top;
    if (m_entry)
        items << m_entry;
    return index >= 0 && index < items.size() ? items[index] : nullptr;
}

QLayoutItem* MainAreaLayout::takeAt(int index) {
    QLayoutItem* item = itemAt(index);
    // For an index out of range the item is null, and then either assignment can only clear a slot
    // that is already empty. A real item belongs to the caller from here on.
    if (item == m_top)
        m_top = nullptr;
    else if (item == m_entry)
        m_entry = nullptr;
    return item;
}

int MainAreaLayout::count() const {
    return (m_top ? 1 : 0) + (m_entry ? 1 : 0);
}

QSize MainAreaLayout::sizeHint() const {
    const QSize top = m_top ? m_top->sizeHint() : QSize();
    const QSize entry = m_entry ? m_entry->sizeHint() : QSize();
    const QMargins m = contentsMargins();
    return QSize(qMax(top.width(), entry.width()) + m.left() + m.right(),
                 top.height() + spacing() + entry.height() + m.top() + m.bottom());
}

QSize MainAreaLayout::minimumSize() const {
    // The window may be made as small as the person likes; nothing is squeezed.
    return QSize(1, 1);
}

void MainAreaLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    int entryTop = area.top();
    if (m_top) {
        // A row that wraps gets the whole width and the height its lines need.
        const QSize top = m_top->hasHeightForWidth()
                              ? QSize(area.width(), m_top->heightForWidth(area.width()))
                              : m_top->sizeHint();
        m_top->setGeometry(QRect(area.topLeft(), top));
        entryTop = area.top() + top.height() + spacing();
    }
    if (!m_entry)
        return;
    // bottom() is the last row inside, hence the + 1: an area 400 high from 0, with a row of 60
    // and spacing 6, leaves 400 - 66 = 334.
    const int available = area.bottom() + 1 - entryTop;
    // With no room left the previous height stays. Only the first time, while the height is still
    // -1, does it become 0.
    if (available > 0 || m_entryHeight < 0)
        m_entryHeight = qMax(available, 0);
    m_entry->setGeometry(QRect(area.left(), entryTop, area.width(), m_entryHeight));
}

} // namespace inkwick
