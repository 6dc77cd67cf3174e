// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace inkwick {

// What the build sets about the program: its version, its maker and the addresses the Help
// menu opens.
struct BuildInfo {
    static QString version();       // "2.4.0"
    static QString company();       // the maker named in About
    static QString website();       // the program's web site, shown in About
    static QString feedbackEmail(); // where Send Feedback writes to
    // The manual: the build's help address, or the local page installed with the program;
    // with a section, that section's anchor in it ("options" opens "...#options").
    static QString helpAddress(const QString& section = QString());
};

} // namespace inkwick
