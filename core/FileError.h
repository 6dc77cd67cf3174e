// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

namespace inkwick {

// A file that could not be read, written, renamed or deleted: names the file and the
// system's reason, so the message shown to the person says both.
class FileError : public std::runtime_error {
public:
    FileError(const QString& file, const QString& reason);

    const QString& file() const { return m_file; }
    const QString& reason() const { return m_reason; }
    // "'<file>': <reason>", ready for a message box.
    QString message() const;

private:
    QString m_file;
    QString m_reason;
};

} // namespace inkwick
