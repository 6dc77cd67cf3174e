// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace inkwick {

// A folder as the person types it or the settings file holds it: "~" and "~/..." stand for
// the home folder; any other path must be absolute, since a relative one would depend on
// where the program happens to be started. The result is cleaned ("a//b/../c" is "a/c")
// and has no trailing "/"; nothing when the text is empty or relative.
std::optional<QString> fullFolderPath(const QString& typed);

} // namespace inkwick
