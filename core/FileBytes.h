#pragma once

#include <QByteArray>
#include <QString>

namespace inkwick {

// Whole-file reads and atomic writes, the one place every file of the program goes through.
// Failures throw FileError with the file and the system's reason.

// The file's bytes; a missing file reads as nothing and is not created.
QByteArray readFileBytes(const QString& file);

// Replaces the file with the bytes: written beside it and renamed over it, keeping the old
// file's permissions, so a failed write never leaves a half-written file behind.
void writeFileBytes(const QByteArray& bytes, const QString& file);

} // namespace inkwick
