// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace inkwick {

// Every file the program writes into the blog folder must stay inside it, whatever a name
// from the settings file or a symbolic link in the folder says.

// Whether path lies inside folder, both as written (".." taken lexically) and once every
// symbolic link on the way is followed: the existing parents, and path itself when it is a
// link, dangling or not. The folder itself is not inside.
bool isInsideFolder(const QString& folder, const QString& path);

// Throws FileError for path unless isInsideFolder(folder, path).
void requireInsideFolder(const QString& folder, const QString& path);

} // namespace inkwick
