// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AfterFirstFrame.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace inkwick {

AfterFirstFrame::AfterFirstFrame(QWidget& window) : QObject(&window), m_window(window) {
    m_unexposed.setSingleShot(true);
    m_unexposed.setInterval(unexposedMs);
    connect(&m_unexposed, &QTimer::timeout, this, &AfterFirstFrame::runNow);
    window.installEventFilter(this);
}

void AfterFirstFrame::then(std::function<void()> work) {
    if (m_passed)
        return work();
    m_work.push_back(std::move(work));
}

void AfterFirstFrame::runNow() {
    m_passed = true;
    m_unexposed.stop();
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_window.removeEventFilter(this);
    // Work may queue more work; that then runs at once.
    std::vector<std::function<void()>> work;
    work.swap(m_work);
    for (const auto& step : work)
        step();
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event) {
    if (m_passed)
        return false;
    // The native window exists once the widget is shown; exposure is told to it alone.
    if (watched == &m_window && event->type() == QEvent::Show && !m_handle) {
        m_handle = m_window.windowHandle();
        if (m_handle)
            m_handle->installEventFilter(this);
        m_unexposed.start();
    } else if (watched == m_handle && event->type() == QEvent::Expose) {
        // The frame is drawn while this event is handled: the work follows it.
        QTimer::singleShot(0, this, &AfterFirstFrame::exposed);
    }
    return false;
}

void AfterFirstFrame::exposed() {
    if (!m_passed && m_handle && m_handle->isExposed())
        runNow();
}

} // namespace inkwick
