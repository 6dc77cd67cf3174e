// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace inkwick {

// Whom a picture import tells when the drawing process takes more than a moment: the
// window, which shows that it waits and lets the person stop it. Meanwhile the event loop
// runs, so the window keeps answering.
class DrawingWait {
public:
    virtual ~DrawingWait() = default;

    // The drawing of `file` has begun; `cancel` stops it, and may be called from the event
    // loop until end().
    virtual void begin(const QString& file, std::function<void()> cancel) = 0;
    // The drawing has ended, whichever way; `cancel` is no longer to be called.
    virtual void end() = 0;

    // What a drawing stopped by the person throws: the import ends quietly.
    class Cancelled : public std::exception {
    public:
        const char* what() const noexcept override { return "the drawing was cancelled"; }
    };
};

} // namespace inkwick
