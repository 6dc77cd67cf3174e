// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EntryKeyboard.h"

#include "editor/EntryKeys.h"

namespace inkwick {

// Hands the box's key events to the key functions and carries out the command that comes back, and
// after key releases and clicks sends out the search item's state for the current selection.
EntryKeyboard::EntryKeyboard(EntryBox& entry, EditorCommands& commands)
    : m_entry(entry), m_commands(commands) {}

void EntryKeyboard::KeyDown(int keyCode, int shift) {
    const EditorCommand command = keys::KeyDown(m_entry, keyCode, shift, m_autoBR);
    // The editing commands get the first try; one they refuse goes to the window's callback, or is
    // dropped when none is set.
    if (command == EditorCommand::None || m_commands.run(command))
        return;
    if (runWindowCommand)
        runWindowCommand(command);
}

int EntryKeyboard::KeyPress(int keyAscii) {
    return keys::KeyPress(m_entry, keyAscii, m_autoNbsp);
}

void EntryKeyboard::KeyUp(int, int) {
    updateGoogle();
}
void EntryKeyboard::Click() {
    updateGoogle();
}
void EntryKeyboard::DblClick() {
    updateGoogle();
}

void EntryKeyboard::updateGoogle() {
    if (googleChanged)
        googleChanged(m_commands.SetGoogle());
}

} // namespace inkwick
