// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FolderText.h"

#include <QDir>

namespace inkwick {

std::optional<QString> fullFolderPath(const QString& typed) {
    QString path = typed;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    // Only "/" begins a full path here: Qt also counts ":name" (its resources) as absolute,
    // which the system would take as a folder relative to where the program was started.
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return QDir::cleanPath(path);
}

} // namespace inkwick
