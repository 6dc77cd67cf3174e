// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowParts.h"

#include "app/GreyedIconEngine.h"

#include <QAction>
#include <QGroupBox>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

namespace inkwick {

QToolButton* WindowParts::button(QWidget* parent, const char* name, const QString& toolTip,
                                 const QString& caption, const char* themeIcon,
                                 const char* ownIcon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(toolTip);
    button->setFixedSize(ButtonSize, ButtonSize);
    button->setFocusPolicy(Qt::StrongFocus);
    if (ownIcon) {
        // Locked buttons must look locked whatever the colour of their picture. The theme
        // is searched and the picture read when the button is first drawn.
        button->setIcon(GreyedIconEngine::madeOnFirstUse([themeIcon, ownIcon] {
            const QIcon fallback(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(ownIcon)));
            return themeIcon ? QIcon::fromTheme(QLatin1String(themeIcon), fallback) : fallback;
        }));
        button->setIconSize(QSize(16, 16));
        // The caption stays empty; screen readers still get a name.
        button->setAccessibleName(toolTip);
    } else {
        button->setText(caption);
    }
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

QAction* WindowParts::action(QMenu* menu, const char* name, const QString& caption,
                             const QKeySequence& shortcut) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    // The entry box takes its own Ctrl keys first; menu keys work from anywhere in the window.
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

} // namespace inkwick
