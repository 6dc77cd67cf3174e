// SPDX-License-Identifier: LGPL-2.1-or-later
#include <tarrow/Error.h>

namespace tarrow {

Error::Error(quint32 number, const QString& description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}

// Defined here so that the type information lives in the library: a program catches the
// same type the library throws.
Error::~Error() = default;

} // namespace tarrow
