// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace inkwick {

class PictureBuffer;

// Turns the pixels of a picture buffer into the bytes of a JPEG file. The writer takes
// any encoder, so a test can stand in one that fails.
class JpegEncoder {
public:
    virtual ~JpegEncoder() = default;

    // Prepares the encoder; 0 on success, another code on failure.
    virtual int init() = 0;
    // Encodes the whole buffer at the quality (1 to 100) into jpeg; 0 on success,
    // another code on failure. reason may receive the encoder's own words.
    virtual int encode(const PictureBuffer& dib, int quality, QByteArray& jpeg,
                       QString& reason) = 0;
};

} // namespace inkwick
