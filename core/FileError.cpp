// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FileError.h"

namespace inkwick {

// Formats the file and reason as UTF-8 for what() and as a QString for message(); one two-argument
// arg() call leaves a "%2" inside a file name alone.
FileError::FileError(const QString& file, const QString& reason)
    : std::runtime_error(QStringLiteral("'%1': %2").arg(file, reason).toStdString()), m_file(file),
      m_reason(reason) {}

QString FileError::message() const {
    return QStringLiteral("'%1': %2").arg(m_file, m_reason);
}

} // namespace inkwick
