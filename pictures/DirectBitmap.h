// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace inkwick {

class cDIBSection;

// Bitmap files whose pixels the picture buffer holds as they are: 24 bits (blue, green,
// red, rows padded to 4 bytes) or 32 bits whose fourth byte is not alpha, uncompressed
// or with the standard bit fields, no colour table, rows bottom-up or top-down. Such a
// file is read straight into the buffer, without a decode through the image readers and
// without a second copy of the picture.
class DirectBitmap {
public:
    // Reads the picture in the file into dib. False, with dib empty, when the file holds a
    // bitmap of another layout (or alpha that is in use): it is then read the usual way.
    // Throws FileError when the file cannot be read or its pixels end before the last row.
    static bool load(const QString& path, cDIBSection& dib);
};

} // namespace inkwick
