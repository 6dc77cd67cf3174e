// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarrow {

// Deletes one key from the bytes of an INI file, touching nothing else.
class IniKeyRemover {
public:
    // The content without the line of the first key named `key` in a section named
    // `section` (both compared without regard to case), or no value when there is none.
    // Keys before the first section header belong to the section with the empty name;
    // lines that begin with ";" are comments.
    static std::optional<QByteArray> removeKey(const QByteArray& content, const QString& section,
                                               const QString& key);
};

} // namespace tarrow
