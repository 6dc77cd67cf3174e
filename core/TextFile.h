#pragma once

#include <QString>

namespace inkwick {

// Pages, templates and the feed are bytes: byte b reads as the character U+00bb, so any
// file reads and writes back byte-identical whatever encoding its author used.
// Failures throw FileError.

// The whole file as text. A missing file reads as empty text and is not created.
QString GetFileContents(const QString& file);

// Replaces the file with the text, atomically (temporary file beside it, renamed over it,
// the old file's permissions kept). U+0000..U+00FF are written as their byte; any other
// character as a decimal numeric character reference. Nothing is added or converted.
void WriteFileContents(const QString& text, const QString& file);

// Copies a file byte for byte, atomically; the target's folder must exist.
void CopyFileContents(const QString& from, const QString& to);

} // namespace inkwick
