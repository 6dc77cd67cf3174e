#pragma once

#include <QString>

namespace inkwick {

// The saved entry file is the writer's draft, read only by this program: UTF-8, written
// atomically, so it comes back exactly as typed. Failures throw FileError.
QString readEntryFile(const QString& file); // missing file: empty text
void writeEntryFile(const QString& text, const QString& file);

} // namespace inkwick
