// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace inkwick {

// Where the settings file and the saved entry file live:
// $XDG_CONFIG_HOME/inkwick/Inkwick.dat and $XDG_STATE_HOME/inkwick/Inkwick.htm.
// The folders are created on demand. Needs the application name "inkwick" and no
// organisation name on the QCoreApplication.
class AppPaths {
public:
    static QString configFolder();
    static QString stateFolder();
    static QString datfile();
    static QString htmfile();
    // The master templates: <prefix>/share/inkwick/templates beside <prefix>/bin.
    static QString templatesFolder();
    static QString dataFolder(); // <prefix>/share/inkwick
};

} // namespace inkwick
