// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace inkwick {

// HEIF pictures (HEIC, the photos of many phones) and AVIF pictures through libheif: only
// read, never written. The primary picture of the file is decoded upright (the file's own
// rotation, mirroring and cropping applied), at 8 bits a channel, in sRGB.
class HeifDecoder {
public:
    // The size of the file's primary picture as it is shown, from its boxes alone; an
    // invalid size when the file holds none that can be read.
    static QSize declaredSize(const QByteArray& file);

    // The primary picture, upright, transparent parts on white (RGB32). Throws FileError
    // naming path with libheif's reason when the file cannot be decoded.
    static QImage decode(const QByteArray& file, const QString& path);
};

} // namespace inkwick
