// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/EntryFile.h"

#include "core/FileBytes.h"
#include "core/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace inkwick {

namespace {

// The length of the well-formed UTF-8 sequence at bytes[i], or 0 when there is none: no
// overlong forms, no surrogates, nothing above U+10FFFF.
qsizetype sequenceLength(const QByteArray& bytes, qsizetype i) {
    const auto byte = [&bytes](qsizetype at) { return static_cast<unsigned char>(bytes[at]); };
    const auto continues = [&](qsizetype at, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return at < bytes.size() && byte(at) >= low && byte(at) <= high;
    };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continues(i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return continues(i + 1, low, high) && continues(i + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return continues(i + 1, low, high) && continues(i + 2) && continues(i + 3) ? 4 : 0;
    }
    return 0;
}

} // namespace

QString decodeEntryText(const QByteArray& bytes, bool* exact) {
    // Never more UTF-16 units than bytes: written in place, then cut to length.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* const first = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = first;
    bool allUtf8 = true;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            *out++ = lead;
            ++i;
            continue;
        }
        const qsizetype length = sequenceLength(bytes, i);
        if (length == 0) {
            allUtf8 = false;
            *out++ = lead;
            ++i;
            continue;
        }
        // Decoded here rather than by QString::fromUtf8, which drops a byte-order mark at the
        // start of what it is given.
        char32_t code = lead & (0x7F >> length);
        for (qsizetype k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        if (QChar::requiresSurrogates(code)) {
            *out++ = QChar::highSurrogate(code);
            *out++ = QChar::lowSurrogate(code);
        } else {
            *out++ = static_cast<char16_t>(code);
        }
        i += length;
    }
    text.truncate(out - first);
    if (exact)
        *exact = allUtf8;
    return text;
}

QString readEntryFile(const QString& file, bool* exact) {
    return decodeEntryText(readFileBytes(file), exact);
}

void writeEntryFile(const QString& text, const QString& file) {
    writeFileBytes(text.toUtf8(), file);
}

QString keepEntryFileAside(const QString& file, const QDateTime& now, FileOps& ops) {
    const QString stamped =
        file + QStringLiteral(".unreadable-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray from = QFile::encodeName(file);
    // Renamed only onto a name that is free, a dangling link counting as taken, so nothing
    // is replaced and the draft never goes through a link.
    for (int n = 0;; ++n) {
        const QString target = n == 0 ? stamped : stamped + QLatin1Char('-') + QString::number(n);
        if (ops.renameNoReplace(from.constData(), QFile::encodeName(target).constData()) == 0) {
            try {
                syncFolder(QFileInfo(file).path(), ops);
            } catch (const FileError&) {
                // Moved all the same: after a power cut the bytes are under one name or the
                // other, never lost.
            }
            return target;
        }
        if (errno != EEXIST || n == 999)
            throw FileError(file, QString::fromLocal8Bit(std::strerror(errno)));
    }
}

EntryFileRestore restoreEntryFile(const QString& file, const QDateTime& now, FileOps& ops) {
    EntryFileRestore found;
    bool exact = true;
    try {
        found.text = readEntryFile(file, &exact);
    } catch (const FileError& error) {
        // Kept under a name of its own, this run can go on and save what is typed now. When it
        // cannot even be moved, it stays where it is and this run leaves it alone.
        try {
            const QString kept = keepEntryFileAside(file, now, ops);
            found.message =
                QStringLiteral("The saved entry could not be read: %1\r\nIt is kept as '%2'.")
                    .arg(error.message(), kept);
        } catch (const FileError&) {
            found.load = found.save = false;
            found.message =
                QStringLiteral("The saved entry could not be read, and is left as it is: %1")
                    .arg(error.message());
        }
        return found;
    }
    if (exact) {
        found.onDisk = found.text;
        return found;
    }
    const QString shown = QStringLiteral(
        "The editor shows it with every byte that is not UTF-8 read as a Latin-1 character");
    try {
        const QString kept = keepEntryFileAside(file, now, ops);
        found.message = QStringLiteral("The saved entry '%1' is not UTF-8 text. Its bytes are kept "
                                       "unchanged as '%2'.\r\n%3, and saves it as UTF-8.")
                            .arg(file, kept, shown);
    } catch (const FileError& error) {
        found.save = false;
        found.message =
            QStringLiteral("The saved entry '%1' is not UTF-8 text and could not be kept aside "
                           "(%2), so it stays as it is and this run does not save the entry. "
                           "%3.")
                .arg(file, error.reason(), shown);
    }
    return found;
}

} // namespace inkwick
