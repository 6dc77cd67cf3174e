// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace inkwick {

namespace {
QString ensured(const QString& folder) {
    QDir().mkpath(folder); // created on demand; a failure shows up when the file is written
    return folder;
}
} // namespace

QString AppPaths::configFolder() {
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString AppPaths::stateFolder() {
    // Qt 6.4 has no state location: resolve it as the XDG base directory rules say.
    QString base;
    if (QStandardPaths::isTestModeEnabled()) {
        base = QDir::homePath() + QStringLiteral("/.qttest/state");
    } else {
        base = qEnvironmentVariable("XDG_STATE_HOME");
        if (base.isEmpty() || QDir::isRelativePath(base))
            base = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return ensured(base + QLatin1Char('/') + QCoreApplication::applicationName());
}

QString AppPaths::datfile() {
    return configFolder() + QStringLiteral("/Inkwick.dat");
}

QString AppPaths::htmfile() {
    return stateFolder() + QStringLiteral("/Inkwick.htm");
}

QString AppPaths::dataFolder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/inkwick"));
}

QString AppPaths::templatesFolder() {
    return dataFolder() + QStringLiteral("/templates");
}

} // namespace inkwick
