// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileOps.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace inkwick {

// The saved entry file is the writer's draft, read only by this program: UTF-8, written
// atomically, so it comes back exactly as typed. Failures throw FileError.

// Missing file: empty text. Bytes that are not UTF-8 (a draft written by another editor in
// Latin-1, say) are read one by one as the Latin-1 character of the same value, so the text
// is as close to what was meant as it can be; `exact`, when given, then becomes false, since
// writing the text back would not give the same bytes.
QString readEntryFile(const QString& file, bool* exact = nullptr);
void writeEntryFile(const QString& text, const QString& file);

// UTF-8 decoding that keeps every byte: well-formed sequences are decoded, every other byte
// becomes U+0080..U+00FF. `exact` becomes false when any byte was not UTF-8.
QString decodeEntryText(const QByteArray& bytes, bool* exact = nullptr);

// Moves a draft that cannot be used as it is out of the way, byte for byte, as
// "<file>.unreadable-<yyyyMMdd-HHmmss>" (with "-1", "-2"... when that name is taken), and
// returns the new name. Throws FileError when it cannot be moved; it then stays where it is.
QString keepEntryFileAside(const QString& file, const QDateTime& now,
                           FileOps& ops = FileOps::system());

// What start-up makes of the saved entry file. A file that cannot be read, or whose bytes are
// not UTF-8, is first kept aside byte for byte, so that saving the entry never replaces it.
struct EntryFileRestore {
    QString text;     // what the editor shows
    bool load = true; // false: nothing could be read, the editor does not take the text
    bool save = true; // false: the file could not be kept aside, this run must not write it
    std::optional<QString> onDisk; // the text the file holds, when saving it would change nothing
    QString message;               // what to tell the person; empty when all is well
};
EntryFileRestore restoreEntryFile(const QString& file, const QDateTime& now,
                                  FileOps& ops = FileOps::system());

} // namespace inkwick
