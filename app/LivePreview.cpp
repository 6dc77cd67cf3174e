// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LivePreview.h"

#include "app/LivePane.h"
#include "app/MainAreaLayout.h"
#include "preview/PreviewClient.h"
#include "settings/SettingsFile.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QStringList>
#include <QWidget>

namespace inkwick {

// Keeps a preview of the entry open, current and remembered between runs. setOpen is the switch:
// it records the wish in the settings and, given an entry box it can place in a splitter, shows a
// pane beside it; update then sends the page to the client, into that pane if one exists, else
// into a window of its own. Typing reaches update through the timer, while the client's signals
// bring back closing, movement and failure. m_open decides which of these events count, so it
// changes before anything that may call back. The object is a child of the main window and goes
// with it.
LivePreview::LivePreview(PreviewClient& client, QWidget& window, SettingsFile& settings,
                         QAction& item, std::function<QString()> page, std::function<QUrl()> base,
                         QWidget* entry)
    : QObject(&window), m_client(client), m_window(window), m_settings(settings),
      m_page(std::move(page)), m_base(std::move(base)), m_entry(entry), m_action(&item) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &LivePreview::update);

    connect(&m_client, &PreviewClient::liveClosed, this, [this] { setOpen(false); });
    connect(&m_client, &PreviewClient::liveGeometryChanged, this, &LivePreview::storeGeometry);
    connect(&m_client, &PreviewClient::failed, this, &LivePreview::stopped);
}

void LivePreview::restore() {
    // Only a stored "1" opens the preview; a missing value or "0" leaves it closed.
    if (m_settings.GetValue(openKey()) == QLatin1String("1"))
        setOpen(true);
}

void LivePreview::setOpen(bool open) {
    m_action->setChecked(open);
    if (open == m_open) {
        // Closing after a failure puts its reason away.
        if (!open && m_pane)
            m_pane->hide();
        return;
    }
    // Set before hideLive below: if that makes the client report liveClosed, the nested
    // setOpen(false) takes the early return above.
    m_open = open;
    m_settings.SetValue(openKey(), open ? QStringLiteral("1") : QStringLiteral("0"));
    if (open) {
        // A splitter made once is reused at later openings. With no entry box or no splitter,
        // m_pane stays null and update uses a separate window.
        if (m_entry && (m_split || (m_split = splitEntryPlace())))
            showPane();
        // Comes after showPane, because update picks its branch by m_pane and reads the size and
        // window of the pane.
        update();
    } else {
        m_timer.stop();
        if (m_pane) {
            // Must precede hide(), as storeSplit ignores a hidden pane.
            storeSplit();
            m_pane->hide();
        }
        m_client.hideLive();
    }
}

void LivePreview::entryChanged() {
    // Starting a running timer begins its wait again: edits at 0, 200 and 400 ms give one update
    // at about 700 ms.
    if (m_open)
        m_timer.start();
}

void LivePreview::update() {
    if (!m_open)
        return;
    if (m_pane) {
        m_client.showLive(m_page(), m_base(), m_window.window()->winId(),
                          QRect(QPoint(), m_pane->hostSize()), m_pane->hostWindow());
        return;
    }
    QRect geometry;
    const QStringList stored =
        m_settings.GetValue(geometryKey()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Text that is no number becomes 0, so a damaged width or height leaves the rectangle invalid
    // and the default place is used.
    if (stored.size() == 4)
        geometry =
            QRect(stored[0].toInt(), stored[1].toInt(), stored[2].toInt(), stored[3].toInt());
    if (!geometry.isValid())
        geometry = placeBesideWindow();
    m_client.showLive(m_page(), m_base(), m_window.window()->winId(), geometry);
}

void LivePreview::stopped(const QString& reason) {
    if (!m_open)
        return;
    // With this already false, a setOpen(false) arriving from here on returns early and cannot
    // overwrite the stored "1".
    m_open = false;
    m_timer.stop();
    m_action->setChecked(false);
    // The setting stays: the preview was wanted, and the next run tries again.
    if (m_pane)
        m_pane->showReason(QStringLiteral("The live preview cannot be shown: %1\n\nView, Live "
                                          "Preview (Shift+F9) starts it again.")
                               .arg(reason));
    else
        Q_EMIT failed(reason);
}

QSplitter* LivePreview::splitEntryPlace() {
    QWidget* area = m_entry->parentWidget();
    auto* layout = area ? dynamic_cast<MainAreaLayout*>(area->layout()) : nullptr;
    if (!layout)
        return nullptr;
    // Moving the box hides it for a moment, which would pass the keyboard on. At start-up the
    // window is not active yet, so nothing has the keyboard: ask whom the window gives it to.
    const bool focused = m_entry->window()->focusWidget() == m_entry;
    auto* split = new QSplitter(area);
    split->setObjectName(QStringLiteral("entrySplit"));
    // addWidget makes the splitter the parent of the entry box, so area and layout had to be
    // looked up before.
    split->addWidget(m_entry);
    layout->setEntry(split);
    m_entry->show();
    split->show();
    if (focused)
        m_entry->setFocus();
    return split;
}

LivePane& LivePreview::pane() {
    if (!m_pane) {
        m_pane = new LivePane(m_split);
        m_split->addWidget(m_pane);
        m_split->setChildrenCollapsible(false);
        m_split->setStretchFactor(0, 1);
        m_split->setStretchFactor(1, 1);
        // The pane's size changes when the splitter moves and when the window resizes; both
        // are kept.
        connect(m_pane, &LivePane::hostResized, this, [this](const QSize& size) {
            // While closed, the pane may still be visible with a failure's reason; its sizes are
            // then neither stored nor sent.
            if (!m_open)
                return;
            storeSplit();
            m_client.resizeLive(size);
        });
        connect(m_pane, &LivePane::closeClicked, m_pane, &QWidget::hide);
    }
    return *m_pane;
}

void LivePreview::showPane() {
    // Read before the pane shows, which stores the sizes it shows with.
    const QStringList stored =
        m_settings.GetValue(splitKey()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    LivePane& place = pane();
    place.showHost();
    // Showing the pane must not take the keyboard from the entry box.
    QWidget* focus = m_window.window()->focusWidget();
    place.show();
    const int entryWidth = stored.size() == 2 ? stored[0].toInt() : 0;
    const int paneWidth = stored.size() == 2 ? stored[1].toInt() : 0;
    if (entryWidth > 0 && paneWidth > 0) {
        m_split->setSizes({entryWidth, paneWidth});
    } else {
        // Without usable stored sizes the pane gets two fifths, and the rounding goes to the
        // entry: 1001 pixels split into 601 and 400.
        const int total = qMax(m_split->width(), 2);
        m_split->setSizes({total - total * 2 / 5, total * 2 / 5});
    }
    if (focus)
        focus->setFocus();
}

void LivePreview::storeSplit() {
    if (!m_pane || !m_pane->isVisible())
        return;
    const QList<int> sizes = m_split->sizes();
    // A zero on either side is not stored, so the last usable split remains.
    if (sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0)
        m_settings.SetValue(splitKey(), QStringLiteral("%1 %2").arg(sizes[0]).arg(sizes[1]));
}

QRect LivePreview::placeBesideWindow() const {
    const QRect frame = m_window.window()->frameGeometry();
    const QScreen* screen =
        m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const int width = 600;
    // right() is the last column inside the frame: a frame at x 1000, 800 wide, ends at 1799 and
    // the preview starts at 1800. On a screen 1920 wide that does not fit, so it moves to 400 to
    // 999.
    QRect place(frame.right() + 1, frame.top(), width, frame.height());
    if (room.isValid() && !room.contains(place)) {
        // No room at the right: the left, else over the right part of the screen.
        place.moveRight(frame.left() - 1);
        if (!room.contains(place))
            place.moveRight(room.right());
        // Cuts off what still reaches beyond the available area, in height as well as width.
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
