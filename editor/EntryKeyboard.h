// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/EditorCommands.h"
#include "editor/EntryEvents.h"

#include <functional>

namespace inkwick {

// The entry box's events wired to the editing commands: the automatic "<br>" and "&nbsp; ",
// and the search menu item kept up to date after every click, double-click and key release.
// The window sets the callback and the two switches (its check boxes).
class EntryKeyboard final : public EntryEvents {
public:
    EntryKeyboard(EntryBox& entry, EditorCommands& commands);

    // Receives the search menu item's new caption and state.
    std::function<void(const GoogleItem&)> googleChanged;

    void setAutoBR(bool on) { m_autoBR = on; }
    bool autoBR() const { return m_autoBR; }
    void setAutoNbsp(bool on) { m_autoNbsp = on; }
    bool autoNbsp() const { return m_autoNbsp; }

    void KeyDown(QKeyCombination key) override;
    int KeyPress(int keyAscii) override;
    void KeyUp() override;
    void Click() override;
    void DblClick() override;

private:
    void updateGoogle();

    EntryBox& m_entry;
    EditorCommands& m_commands;
    bool m_autoBR = true;
    bool m_autoNbsp = true;
};

} // namespace inkwick
