// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/JpegStream.h"

#include <QString>
#include <QtGlobal>

namespace inkwick {

class DirectBitmap;

// A bitmap file encoded as one baseline JPEG by several threads at once. Its rows are cut
// into strips of whole 16-row blocks; each strip is encoded on its own (JpegStream, from
// the file's rows as they lie) and the strips are joined with restart markers, which reset
// all that the coding carries from one block to the next: the file decodes to exactly the
// pixels of the picture encoded in one go, at the same settings. A picture of one strip is
// encoded in one go and gives the very bytes of TurboJpegEncoder.
class JpegStrips {
public:
    // Rows in a strip of a picture this wide: about 256, whole 16-row blocks, and no more
    // blocks than a restart interval counts.
    static qint32 stripRows(qint32 width);

    // Encodes the bitmap at the quality with up to `threads` threads (this one among them),
    // handing the file's bytes to `out` in order as soon as the strips before are done.
    // Throws JpegError when the encoder fails or `out` cannot write to `target`, FileError
    // (naming the bitmap) when the bitmap cannot be read.
    static void write(const DirectBitmap& bitmap, int quality, int threads,
                      const JpegStream::Output& out, const QString& target);
};

} // namespace inkwick
