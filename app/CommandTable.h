// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CommandTargets.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <utility>
#include <variant>
#include <vector>

class QAction;

namespace inkwick {

// Where a command's keys work.
enum class CommandScope {
    // A command on the entry's text, with a button in the groups: its keys work while the
    // entry box (or the button) has the focus, and it is shut with the box once the entry is
    // published.
    Entry,
    // A menu item: its keys work anywhere in the window.
    Window,
};

// One command of the main window: what its menu item or button shows, its keys and what it
// runs.
struct Command {
    using Run = std::variant<void (EditorCommands::*)(), void (CommandTargets::*)(),
                             void (CommandTargets::*)(bool)>;

    const char* name = nullptr; // the action's object name, and its button's
    // The menu item's caption with its access key, or what the button does.
    QString caption{};
    QList<QKeySequence> shortcuts{};
    Run run{};
    CommandScope scope = CommandScope::Window;
    // A button shows a character (with its access key), or a picture: one of the program's
    // own (ownIcon), or the theme's themeIcon where the desktop has it.
    QString buttonText{};
    const char* ownIcon = nullptr;
    const char* themeIcon = nullptr;
    bool checkable = false; // a switch: run gets its new state

    bool hasButton() const { return !buttonText.isEmpty() || ownIcon; }
};

// Every command of the main window, one QAction for each row of rows(): the menus, the button
// groups and the entry box all take their actions from here, so a command's caption, keys,
// tooltip and function are written once. Those who keep a command's state (the writing aids,
// the live preview) are given its action.
class CommandTable : public QObject {
    Q_OBJECT
public:
    // The actions are the table's children and run their rows on targets.
    CommandTable(CommandTargets& targets, QObject* parent);

    static std::vector<Command> rows();
    // "Bold (Ctrl+B)": the caption without its access key, and the keys as the desktop
    // writes them. The tooltip of the button, and the accessible name of one with a picture.
    static QString toolTip(const Command& row);

    // The row's action; a name that is no row's is a mistake of the program and ends it.
    QAction* action(const char* name) const;
    QList<QAction*> actions() const;
    QList<QAction*> actions(CommandScope scope) const;

private:
    std::vector<std::pair<QAction*, CommandScope>> m_actions;
};

} // namespace inkwick
