// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace inkwick {

// What EntryEdit reports to its owner: key codes and modifier states as in EntryKeys.h.
class EntryEvents {
public:
    virtual ~EntryEvents() = default;

    virtual void KeyDown(int keyCode, int shift) = 0;
    // Returns the character the box should take; 0 swallows it.
    virtual int KeyPress(int keyAscii) = 0;
    virtual void KeyUp(int keyCode, int shift) = 0;
    virtual void Click() = 0;
    virtual void DblClick() = 0;
};

} // namespace inkwick
