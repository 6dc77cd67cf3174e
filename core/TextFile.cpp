// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TextFile.h"

#include "core/FileBytes.h"
#include "core/FileError.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>

namespace inkwick {

// Converts between text and bytes, leaving the disk work to readFileBytes and writeFileBytes.
// Reading maps a byte to the character of the same value; writing goes back through fileBytesOf,
// which turns characters above 0xFF into references, so such a character reads back as its
// reference's text. Copying skips the conversion altogether.
QByteArray fileBytesOf(const QString& text) {
    // Pages are mostly one byte per character already; converting them in one pass keeps a
    // large index page cheap to write.
    const bool oneByteEach =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    if (oneByteEach)
        return text.toLatin1();

    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c <= 0xFF) {
            bytes.append(static_cast<char>(c));
            continue;
        }
        char32_t code = c;
        // A surrogate pair becomes one reference: D83D DE00 gives &#128512;. A lone surrogate
        // keeps its own number, so D83D alone gives &#55357;.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
            ++i;
        }
        bytes.append("&#").append(QByteArray::number(static_cast<quint32>(code))).append(';');
    }
    return bytes;
}

QString GetFileContents(const QString& file) {
    return QString::fromLatin1(readFileBytes(file));
}

void WriteFileContents(const QString& text, const QString& file, FileOps& ops) {
    writeFileBytes(fileBytesOf(text), file, ops);
}

void CopyFileContents(const QString& from, const QString& to, FileOps& ops) {
    // Without this check a missing source would read as empty bytes and empty the target.
    if (!QFileInfo::exists(from))
        throw FileError(from, qt_error_string(ENOENT));
    writeFileBytes(readFileBytes(from), to, ops);
}

} // namespace inkwick
