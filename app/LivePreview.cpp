// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LivePreview.h"

#include "preview/PreviewClient.h"
#include "settings/SettingsFile.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace inkwick {

LivePreview::LivePreview(PreviewClient& client, QWidget& window, SettingsFile& settings,
                         std::function<QString()> page, std::function<QUrl()> base)
    : QObject(&window), m_client(client), m_window(window), m_settings(settings),
      m_page(std::move(page)), m_base(std::move(base)),
      m_action(new QAction(QStringLiteral("&Live Preview"), this)) {
    m_action->setObjectName(QStringLiteral("mnuViewLivePreview"));
    m_action->setCheckable(true);
    m_action->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9));
    m_action->setShortcutContext(Qt::WindowShortcut);
    connect(m_action, &QAction::triggered, this, &LivePreview::setOpen);

    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &LivePreview::update);

    connect(&m_client, &PreviewClient::liveClosed, this, [this] {
        m_open = false;
        m_action->setChecked(false);
        m_settings.SetValue(openKey(), QStringLiteral("0"));
    });
    connect(&m_client, &PreviewClient::liveGeometryChanged, this, &LivePreview::storeGeometry);
    connect(&m_client, &PreviewClient::failed, this, [this](const QString& reason) {
        if (!m_open)
            return;
        m_open = false;
        m_action->setChecked(false);
        Q_EMIT failed(reason);
    });
}

void LivePreview::restore() {
    if (m_settings.GetValue(openKey()) == QLatin1String("1"))
        setOpen(true);
}

void LivePreview::setOpen(bool open) {
    m_action->setChecked(open);
    if (open == m_open)
        return;
    m_open = open;
    m_settings.SetValue(openKey(), open ? QStringLiteral("1") : QStringLiteral("0"));
    if (open) {
        update();
    } else {
        m_timer.stop();
        m_client.hideLive();
    }
}

void LivePreview::entryChanged() {
    if (m_open)
        m_timer.start();
}

void LivePreview::update() {
    if (!m_open)
        return;
    QRect geometry;
    const QStringList stored =
        m_settings.GetValue(geometryKey()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (stored.size() == 4)
        geometry =
            QRect(stored[0].toInt(), stored[1].toInt(), stored[2].toInt(), stored[3].toInt());
    if (!geometry.isValid())
        geometry = placeBesideWindow();
    m_client.showLive(m_page(), m_base(), m_window.window()->winId(), geometry);
}

QRect LivePreview::placeBesideWindow() const {
    const QRect frame = m_window.window()->frameGeometry();
    const QScreen* screen =
        m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const int width = 600;
    QRect place(frame.right() + 1, frame.top(), width, frame.height());
    if (room.isValid() && !room.contains(place)) {
        // No room at the right: the left, else over the right part of the screen.
        place.moveRight(frame.left() - 1);
        if (!room.contains(place))
            place.moveRight(room.right());
        place = place.intersected(room);
    }
    return place;
}

void LivePreview::storeGeometry(const QRect& geometry) {
    if (!geometry.isValid())
        return;
    m_settings.SetValue(geometryKey(), QStringLiteral("%1 %2 %3 %4")
                                           .arg(geometry.x())
                                           .arg(geometry.y())
                                           .arg(geometry.width())
                                           .arg(geometry.height()));
}

} // namespace inkwick
