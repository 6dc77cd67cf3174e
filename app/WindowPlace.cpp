// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowPlace.h"

#include "settings/SettingsFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace inkwick {

// Turns a window's geometry into text for the settings and back, as far as the present screens
// allow. store() writes the four numbers through text() in the order in which fit() reads them.
// restore() gathers the screens' areas, asks fit() what still applies and sets just that on the
// window. The maximised state is stored and applied apart from the geometry.
WindowPlace::Restored WindowPlace::fit(const QString& stored, const QList<QRect>& available) {
    const QStringList parts = stored.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // An empty setting splits into no parts and ends here, so the window keeps its first size.
    if (parts.size() != 4)
        return {};
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok)
            return {};
    }
    const QRect geometry(numbers[0], numbers[1], numbers[2], numbers[3]);
    if (geometry.width() <= 0 || geometry.height() <= 0)
        return {};
    Restored restored;
    // Size and place are judged apart. With one area of 1920 by 1080 at 0,0, a stored "2000 100
    // 800 600" keeps its size and loses its place. A place never comes without a size, since a
    // room that contains the rectangle also has space for it.
    for (const QRect& room : available) {
        if (geometry.width() <= room.width() && geometry.height() <= room.height())
            restored.size = geometry.size();
        if (room.contains(geometry)) {
            restored.place = geometry.topLeft();
            break;
        }
    }
    return restored;
}

QString WindowPlace::text(const QRect& geometry) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(geometry.x())
        .arg(geometry.y())
        .arg(geometry.width())
        .arg(geometry.height());
}

void WindowPlace::restore(QWidget& window, const SettingsFile& settings) {
    QList<QRect> available;
    for (const QScreen* screen : QGuiApplication::screens())
        available << screen->availableGeometry();
    const Restored restored = fit(settings.GetValue(geometryKey()), available);
    if (restored.size && restored.place)
        window.setGeometry(QRect(*restored.place, *restored.size));
    else if (restored.size)
        window.resize(*restored.size);
    // The state follows the geometry, so that the window has a normal size to go back to.
    if (settings.GetValue(maximisedKey()) == QLatin1String("1"))
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void WindowPlace::store(const QWidget& window, SettingsFile& settings) {
    if (!window.isVisible() || window.isMinimized())
        return;
    // Full screen is stored as maximised, so such a window comes back maximised.
    const bool maximised = window.isMaximized() || window.isFullScreen();
    // A maximised window's own size is the one it goes back to.
    settings.SetValue(geometryKey(), text(maximised ? window.normalGeometry() : window.geometry()));
    settings.SetValue(maximisedKey(), maximised ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace inkwick
