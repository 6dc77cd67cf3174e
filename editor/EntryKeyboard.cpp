// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EntryKeyboard.h"

#include "editor/EntryKeys.h"

namespace inkwick {

// Passes the entry box's key events to the keys functions with the current switches, and hands the
// search item's fresh state to googleChanged after a click, double-click or key release. Both
// references must outlive this object.
EntryKeyboard::EntryKeyboard(EntryBox& entry, EditorCommands& commands)
    : m_entry(entry), m_commands(commands) {}

void EntryKeyboard::KeyDown(QKeyCombination key) {
    keys::KeyDown(m_entry, key, m_autoBR);
}

int EntryKeyboard::KeyPress(int keyAscii) {
    return keys::KeyPress(m_entry, keyAscii, m_autoNbsp);
}

void EntryKeyboard::KeyUp() {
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
