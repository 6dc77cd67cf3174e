// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLayout>
#include <QList>

namespace inkwick {

// The main window's arrangement: the row of button groups stays at the top left at its own
// size (a row that wraps its groups gets the whole width and the height they need), and the entry
// box below it takes the whole width and the rest of the height. When the window is too low to
// leave the entry box any height, the box keeps its last height (and so is simply cut off) while
// its width still follows the window.
class MainAreaLayout final : public QLayout {
public:
    explicit MainAreaLayout(QWidget* parent = nullptr) : QLayout(parent) {}
    ~MainAreaLayout() override;

    // The two items, in this order: the button row, then the entry box.
    void setTop(QWidget* widget);
    void setEntry(QWidget* widget);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QLayoutItem* m_top = nullptr;
    QLayoutItem* m_entry = nullptr;
    int m_entryHeight = -1; // the last height given to the entry box
};

} // namespace inkwick
