// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <tarrow/Export.h>

#include <QString>
#include <QtGlobal>

#include <stdexcept>

namespace tarrow {

// How a function of Tarrow fails: a number and a description, as the caller shows them.
// A file-system failure carries the system's error number (errno) and a description that
// names the path and the system's reason.
class TARROW_EXPORT Error : public std::runtime_error {
public:
    // ShellAndWait could not start its program.
    static constexpr quint32 StartTaskFailed = 0x8004012C;
    // GetSmallIcon or GetBigIcon was called in a program without a QGuiApplication, where
    // no picture can exist.
    static constexpr quint32 NoGuiApplication = 0x8004012D;

    Error(quint32 number, const QString& description);
    ~Error() override;

    Error(const Error&) = default;
    Error& operator=(const Error&) = default;

    quint32 number() const noexcept { return m_number; }
    QString description() const { return m_description; }

private:
    quint32 m_number;
    QString m_description;
};

} // namespace tarrow
