// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileOps.h"

#include <QByteArray>
#include <QString>

namespace inkwick {

// Pages, templates and the feed are bytes: byte b reads as the character U+00bb, so any
// file reads and writes back byte-identical whatever encoding its author used.
// Failures throw FileError.

// The whole file as text. A missing file reads as empty text and is not created.
QString GetFileContents(const QString& file);

// The bytes WriteFileContents writes for the text: U+0000..U+00FF as their byte, any other
// character as a decimal numeric character reference. Nothing is added or converted.
QByteArray fileBytesOf(const QString& text);

// Replaces the file with the text, durably and atomically (writeFileBytes: a synced
// temporary file beside it renamed over it, the old file's permissions kept).
void WriteFileContents(const QString& text, const QString& file, FileOps& ops = FileOps::system());

// Copies a file byte for byte, durably and atomically; the target's folder must exist.
void CopyFileContents(const QString& from, const QString& to, FileOps& ops = FileOps::system());

} // namespace inkwick
