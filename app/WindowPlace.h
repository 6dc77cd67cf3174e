// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

class QWidget;

namespace inkwick {

class SettingsFile;

// The main window's size, place and maximised state, kept in the settings file between runs
// as "x y width height" of the area inside the frame (the size it had when last not
// maximised) and "1" or "0". A stored place comes back only where it still fits: screens
// change between runs (a laptop leaves its desk's monitor), and a window restored off every
// screen could not be reached.
class WindowPlace {
public:
    static QString geometryKey() { return QStringLiteral("WindowGeometry"); }
    static QString maximisedKey() { return QStringLiteral("WindowMaximised"); }

    struct Restored {
        std::optional<QSize> size;   // absent: the window keeps its first size
        std::optional<QPoint> place; // absent: the window manager places it
    };

    // What of a stored geometry may be used on screens with these available areas: the size
    // when some screen has room for it, the place too when the whole window lies on one
    // screen. A text that is no geometry gives nothing.
    static Restored fit(const QString& stored, const QList<QRect>& available);
    static QString text(const QRect& geometry);

    // Applies what was stored to a window not yet shown, which then shows maximised if it
    // was so at the end of the last run.
    static void restore(QWidget& window, const SettingsFile& settings);
    // Stores the window's geometry and state; a minimised or hidden window leaves what was
    // stored before.
    static void store(const QWidget& window, SettingsFile& settings);
};

} // namespace inkwick
