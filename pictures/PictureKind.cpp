// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/PictureKind.h"

#include "core/FileError.h"

#include <QFile>
#include <QList>

namespace inkwick {

namespace {

// Little-endian read: it starts at the last byte so that the first ends up lowest, so bytes 09 00
// give 9. The caller must have checked that at + bytes lies within b.
quint32 le(const QByteArray& b, int at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// Big-endian, as ISO box lengths are stored: 00 00 00 18 gives 24.
quint32 be32(const QByteArray& b, int at) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

} // namespace

// The first match wins. Each read at a fixed offset follows a size check, so a short or empty head
// falls through to Unknown.
PictureKind pictureKindOf(const QByteArray& head) {
    if (head.startsWith("\xFF\xD8\xFF"))
        return PictureKind::Jpeg;
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return PictureKind::Png;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return PictureKind::Gif;
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return PictureKind::WebP;
    // An ISO media file: its file-type box names the brands it follows, AVIF before the
    // HEIF brands that AVIF files name too.
    if (head.size() >= 16 && head.mid(4, 4) == "ftyp") {
        // The declared length may exceed what was read, so it is capped at the head; brands past
        // that are not seen.
        const qsizetype box = qMin<qsizetype>(be32(head, 0), head.size());
        QList<QByteArray> brands{head.mid(8, 4)};
        // The major brand is at 8 and a version number at 12, so the compatible brands start at
        // 16. A box of 24 bytes adds those at 16 and 20.
        for (qsizetype at = 16; at + 4 <= box; at += 4)
            brands << head.mid(at, 4);
        // All brands are searched for AVIF first, so a major brand of "mif1" with "avif" listed
        // later still gives Avif.
        for (const QByteArray& brand : brands)
            if (brand == "avif" || brand == "avis")
                return PictureKind::Avif;
        for (const QByteArray& brand : brands)
            if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" ||
                brand == "hevc" || brand == "hevx" || brand == "mif1" || brand == "msf1")
                return PictureKind::Heif;
    }
    if (head.size() >= 26 && head.startsWith("BM"))
        return PictureKind::Bmp;
    // Icons and cursors share this layout and differ only in the type word at 2; a count of zero
    // entries is not accepted.
    if (head.size() >= 22 && le(head, 0, 2) == 0 && le(head, 4, 2) > 0) {
        if (le(head, 2, 2) == 1)
            return PictureKind::Icon;
        if (le(head, 2, 2) == 2)
            return PictureKind::Cursor;
    }
    // A placeable metafile's key, or the header of a plain one: in memory or on disk,
    // nine words long, version 1 or 3.
    if (head.size() >= 18 &&
        (le(head, 0, 4) == 0x9AC6CDD7u ||
         ((le(head, 0, 2) == 1 || le(head, 0, 2) == 2) && le(head, 2, 2) == 9 &&
          (le(head, 4, 2) == 0x0100 || le(head, 4, 2) == 0x0300))))
        return PictureKind::Wmf;
    if (head.size() >= 44 && le(head, 0, 4) == 1 && le(head, 40, 4) == 0x464D4520u)
        return PictureKind::Emf;
    return PictureKind::Unknown;
}

PictureKind pictureKindOfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString());
    // An empty file is no error here: it gives an empty head and so Unknown.
    const QByteArray head = file.read(64);
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, file.errorString());
    return pictureKindOf(head);
}

} // namespace inkwick
