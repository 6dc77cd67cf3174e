// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowFit.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace inkwick {

WindowFit::WindowFit(QWidget& window) : QObject(&window), m_window(window) {
    fit();
    window.installEventFilter(this);
}

QSize WindowFit::within(const QSize& wanted, const QSize& available, const QSize& frame) {
    return wanted.boundedTo((available - frame).expandedTo(QSize(1, 1)));
}

bool WindowFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        // The frame is known once the window is on the screen.
        QTimer::singleShot(0, this, [this] { fit(); });
    }
    return false;
}

void WindowFit::fit() {
    const QScreen* screen = m_window.screen();
    if (!screen || m_window.isMaximized() || m_window.isFullScreen())
        return;
    const QRect available = screen->availableGeometry();
    // Before the window first shows its frame is unknown and counts as nothing.
    const QSize frame = m_window.frameGeometry().size() - m_window.geometry().size();
    const QSize fitted = within(m_window.size(), available.size(), frame);
    if (fitted != m_window.size())
        m_window.resize(fitted);
    if (!m_shown)
        return;
    // A window that reaches past the area's right or bottom edge moves back inside it.
    QRect outer = m_window.frameGeometry();
    outer.moveRight(qMin(outer.right(), available.right()));
    outer.moveBottom(qMin(outer.bottom(), available.bottom()));
    outer.moveLeft(qMax(outer.left(), available.left()));
    outer.moveTop(qMax(outer.top(), available.top()));
    if (outer.topLeft() != m_window.frameGeometry().topLeft())
        m_window.move(outer.topLeft());
}

} // namespace inkwick
