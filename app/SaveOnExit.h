// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace inkwick {

// Runs a function when the process ends through exit() while this object lives. Qt's X11
// platform calls exit(1) from inside the event loop when the display connection breaks (the
// X server or the compositor went away), so nothing after the event loop runs; the function
// here still does, on the same thread, with the window and its text intact.
// Only exit() on the thread that made the object runs it; returning from main, after this
// object is gone, does not.
class SaveOnExit {
public:
    explicit SaveOnExit(std::function<void(int status)> save);
    ~SaveOnExit();
    SaveOnExit(const SaveOnExit&) = delete;
    SaveOnExit& operator=(const SaveOnExit&) = delete;

    struct Registration; // lives until the process ends: exit handlers cannot be removed

private:
    Registration* m_registration;
};

} // namespace inkwick
