// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace inkwick {

// The modal dialogs and message boxes that are open, each running its own event loop inside
// the one that opened it.
class ModalBoxes {
public:
    // Cancels every one of them, innermost first, as Esc or the close box would (never
    // `keep`, the main window). Their loops end, and each call that opened one returns once
    // control is back in it. Returns how many were closed.
    static int closeAll(const QWidget* keep = nullptr);
};

} // namespace inkwick
