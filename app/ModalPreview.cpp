// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ModalPreview.h"

#include "preview/PreviewClient.h"

#include <QAction>
#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace inkwick {

// Turns the helper's signals into one blocking call: run() shows the page and then stays in a
// nested event loop until the page closes, the helper fails or cancel() is called. Meanwhile a
// filter on the whole application keeps input from the main window, while painting and timers go
// on. m_failure carries the reason from the signal to run()'s result and stays empty after a
// normal close.
ModalPreview::ModalPreview(PreviewClient& client, QWidget& window)
    : m_client(client), m_window(window) {
    connect(&m_client, &PreviewClient::pageClosed, &m_loop, &QEventLoop::quit);
    connect(&m_client, &PreviewClient::failed, this, [this](const QString& reason) {
        m_failure = reason;
        m_loop.quit();
    });
}

ModalPreview::~ModalPreview() {
    qApp->removeEventFilter(this);
}

std::optional<QString> ModalPreview::run(const QUrl& page) {
    // Cleared before showPage, because a failure may be signalled during that call. Quitting a
    // loop that is not running has no effect, so m_failure must be checked before exec() or the
    // wait might never end.
    m_failure.reset();
    m_running = true;
    qApp->installEventFilter(this);
    m_client.showPage(page, m_window.window()->winId());
    // A helper that could not even start has said so already.
    if (!m_failure)
        m_loop.exec();
    qApp->removeEventFilter(this);
    m_running = false;
    m_window.activateWindow();
    return m_failure;
}

void ModalPreview::cancel() {
    if (!m_running)
        return;
    m_client.closePage();
    // Leaves the loop at once without waiting for pageClosed; run() then returns no reason unless
    // a failure was signalled.
    m_loop.quit();
}

bool ModalPreview::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken here, so no menu key of the window fires; the key press then goes below.
        event->accept();
        return true;
    case QEvent::Shortcut:
        // Shortcuts are stopped whatever object they are meant for, unlike the input below.
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A QWindow is not a QWidget, so an event passes there and is stopped when it is delivered
        // to a widget. Widgets in other top level windows keep their input.
        return widget && widget->window() == m_window.window();
    }
    default:
        return false;
    }
}

} // namespace inkwick
