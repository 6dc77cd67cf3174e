// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyCombination>

namespace inkwick {

// What EntryEdit reports to its owner. The keys of the window's commands never come here:
// they go to the commands' actions.
class EntryEvents {
public:
    virtual ~EntryEvents() = default;

    virtual void KeyDown(QKeyCombination key) = 0;
    // Returns the character the box should take; 0 swallows it.
    virtual int KeyPress(int keyAscii) = 0;
    virtual void KeyUp() = 0;
    virtual void Click() = 0;
    virtual void DblClick() = 0;
};

} // namespace inkwick
