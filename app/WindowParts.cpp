// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowParts.h"

#include <QAction>
#include <QGroupBox>
#include <QLayout>
#include <QToolButton>

namespace inkwick {

QToolButton* WindowParts::button(QWidget* parent, QAction* command) {
    auto* button = new QToolButton(parent);
    button->setObjectName(command->objectName());
    button->setDefaultAction(command);
    button->setFixedSize(ButtonSize, ButtonSize);
    button->setFocusPolicy(Qt::StrongFocus);
    if (!command->icon().isNull())
        button->setIconSize(QSize(16, 16));
    // Only a picture or a character shows ("<" is no name to hear); screen readers get the
    // tooltip's words.
    button->setAccessibleName(command->toolTip());
    return button;
}

QGroupBox* WindowParts::group(QWidget* parent, const char* name, const QString& caption) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QLatin1String(name));
    return group;
}

void WindowParts::tighten(QLayout* layout) {
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setSpacing(4);
}

} // namespace inkwick
