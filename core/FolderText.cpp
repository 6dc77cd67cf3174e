#include "core/FolderText.h"

#include <QDir>

namespace inkwick {

std::optional<QString> fullFolderPath(const QString& typed) {
    QString path = typed;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    return QDir::cleanPath(path);
}

} // namespace inkwick
