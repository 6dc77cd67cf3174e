// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QAction;
class QGroupBox;
class QLayout;
class QToolButton;
class QWidget;

namespace inkwick {

// The pieces the main window is built of, made the same way everywhere: the buttons of the
// groups and the groups.
class WindowParts {
public:
    // The width and height of the groups' buttons, in pixels.
    static constexpr int ButtonSize = 25;

    // The button of a command: it runs the action and shows its character or its picture,
    // its tooltip, and its state. The tooltip is its accessible name.
    static QToolButton* button(QWidget* parent, QAction* command);
    static QGroupBox* group(QWidget* parent, const char* name, const QString& caption);
    // The groups are packed as tightly as the window's width asks for.
    static void tighten(QLayout* layout);
};

} // namespace inkwick
