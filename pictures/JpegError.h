// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

namespace inkwick {

// A JPEG file that could not be written: number 26001, a source naming the writer, a
// description ("Failed to save to JPG " and a code, say) and the system's reason if any.
class JpegError : public std::runtime_error {
public:
    static constexpr int Number = 26001;

    JpegError(const QString& description, const QString& reason = QString());

    int number() const { return Number; }
    QString source() const;
    const QString& description() const { return m_description; }
    const QString& reason() const { return m_reason; }

private:
    QString m_description;
    QString m_reason;
};

} // namespace inkwick
