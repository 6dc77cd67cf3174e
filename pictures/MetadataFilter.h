// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace inkwick {

// Takes out of a JPEG or PNG file what tells who made a photo, where and when, and leaves
// its picture exactly as it was. A camera or phone writes the place (GPS), the time, the
// camera's serial number, the owner's name, editing histories (XMP, IPTC), comments and
// small copies of the picture, which may show it before it was cropped; a copied file
// would publish all of it.
//
// What stays is what a browser needs to show the picture as it was taken: in a JPEG every
// table and every byte of the compressed data, the colour profile (ICC, APP2), Adobe's
// colour transform (APP14), the JFIF header without its thumbnail, and of the EXIF data
// the orientation alone, so that the picture stays upright; in a PNG the critical chunks
// and the chunks of colour, transparency, pixel size and animation. Everything else goes,
// including data behind the end of the picture (a phone's second picture or video).
class MetadataFilter {
public:
    struct Result {
        QByteArray bytes;     // the file to publish; empty when fault is set
        bool removed = false; // something was taken out
        QString fault;        // why the file could not be followed, for the person
    };

    static Result jpeg(const QByteArray& file);
    static Result png(const QByteArray& file);

    // The EXIF orientation (1 to 8) in the payload of an APP1 segment ("Exif\0\0" and a TIFF
    // structure); 0 when it holds none or cannot be read.
    static int exifOrientation(const QByteArray& app1Payload);
};

} // namespace inkwick
