// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SaveOnExit.h"

#include <cstdlib>
#include <thread>

namespace inkwick {

struct SaveOnExit::Registration {
    std::function<void(int)> save; // empty once the owner is gone
    std::thread::id thread;
};

namespace {

void atExit(int status, void* argument) {
    auto* registration = static_cast<SaveOnExit::Registration*>(argument);
    if (registration->save && registration->thread == std::this_thread::get_id())
        registration->save(status);
    delete registration;
}

} // namespace

SaveOnExit::SaveOnExit(std::function<void(int)> save)
    : m_registration(new Registration{std::move(save), std::this_thread::get_id()}) {
    // on_exit rather than atexit: it hands the handler its registration and the status.
    if (on_exit(atExit, m_registration) != 0) {
        delete m_registration;
        m_registration = nullptr;
    }
}

SaveOnExit::~SaveOnExit() {
    if (m_registration)
        m_registration->save = nullptr;
}

} // namespace inkwick
