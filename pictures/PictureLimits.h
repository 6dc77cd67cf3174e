// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/JpegFile.h"
#include "pictures/PictureKind.h"

#include <QSize>
#include <QString>
#include <QtGlobal>

namespace inkwick {

// The sizes a picture may declare before anything of it is decoded. A file's header can
// claim any size in a few bytes; the decoder would allocate for it first and find out that
// the data is missing afterwards, so a picture is measured against these limits from its
// header alone and refused with a reason before its pixels are read.
class PictureLimits {
public:
    // The widest and highest picture a JPEG file can hold; also the most a published
    // picture of any kind may have on a side.
    static constexpr int MaxSide = JpegMaxSide;
    // The most memory a decoded picture may take, as 32-bit pixels.
    static constexpr qint64 MaxPixelBytes = qint64(512) << 20;

    // What the file's header says of the picture, read without decoding it.
    struct Declared {
        QSize size;               // as declared, before any orientation is applied
        qint64 fileBytes = -1;    // the file's length; -1 unknown
        qint64 pixelsPerByte = 0; // the most pixels one byte of this kind can give; 0 any
        int decodedReduction = 1; // the decode is reduced by this much on each side at most
        bool decodedWhole = true; // false: the pixels are never held at once (streamed)
    };

    // The header of a picture file of this kind. Throws FileError when the file cannot be
    // read; a header that cannot be read gives an invalid size (the decoder says why).
    static Declared read(const QString& path, PictureKind kind);

    // Why a picture of this declaration is refused, as the person is told it
    // ("The picture is too large to publish: 70000 × 2 pixels, at most 65500 on a side.");
    // empty when it may be decoded.
    static QString refusal(const Declared& declared);

    // refusal(read(path, kind)) as a FileError naming the file; nothing when it may be read.
    static void check(const QString& path, PictureKind kind);
};

} // namespace inkwick
