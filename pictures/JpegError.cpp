// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/JpegError.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace inkwick {

// Carries a failed JPEG write as an exception whose what() holds only the description, in UTF-8;
// the reason must be read separately through reason().
JpegError::JpegError(const QString& description, const QString& reason)
    : std::runtime_error(description.toStdString()), m_description(description), m_reason(reason) {}

QString JpegError::source() const {
    QString program = QCoreApplication::applicationName();
    // An empty application name would otherwise leave the source as a bare ".JpegFile".
    if (program.isEmpty())
        program = QStringLiteral("inkwick");
    return program + QStringLiteral(".JpegFile");
}

} // namespace inkwick
