// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QString>

class QAction;
class QGroupBox;
class QLayout;
class QMenu;
class QToolButton;
class QWidget;

namespace inkwick {

// The pieces the main window is built of, made the same way everywhere: the buttons of the
// groups, the groups, and the menu items.
class WindowParts {
public:
    // The button size of the groups: 372 twips, about 25 pixels at 96 dots per inch.
    static constexpr int ButtonSize = 25;

    // A button with a caption, or with a picture (ownIcon, one of the program's own, or the
    // theme's themeIcon where the desktop has it) and the tooltip as its accessible name.
    static QToolButton* button(QWidget* parent, const char* name, const QString& toolTip,
                               const QString& caption = QString(), const char* themeIcon = nullptr,
                               const char* ownIcon = nullptr);
    static QGroupBox* group(QWidget* parent, const char* name, const QString& caption);
    // The groups are packed as tightly as the window's width asks for.
    static void tighten(QLayout* layout);
    static QAction* action(QMenu* menu, const char* name, const QString& caption,
                           const QKeySequence& shortcut = {});
};

} // namespace inkwick
