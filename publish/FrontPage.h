// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/PublicValues.h"

#include <QString>

namespace inkwick {

// Where links to the blog's front page point. A PHP host serves the index page for the
// folder, so those pages link it as "."; a plain host serves only "index.html" for a folder
// and lists the folder's files for any other index page, so static pages name it.
class FrontPage {
public:
    // "." in the PHP form and for an index page "index.html"; the index page's name otherwise.
    static QString address(const PublicValues& values);
    // The text with every link to "." or "./" pointing at address() instead.
    static QString linked(const QString& html, const PublicValues& values);
};

} // namespace inkwick
