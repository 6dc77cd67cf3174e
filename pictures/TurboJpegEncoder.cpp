// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/TurboJpegEncoder.h"

#include "pictures/PictureBuffer.h"

#include <turbojpeg.h>

namespace inkwick {

TurboJpegEncoder::~TurboJpegEncoder() {
    if (m_handle)
        tjDestroy(m_handle);
}

int TurboJpegEncoder::init() {
    if (!m_handle)
        m_handle = tjInitCompress();
    return m_handle ? 0 : 1;
}

int TurboJpegEncoder::encode(const PictureBuffer& dib, int quality, QByteArray& jpeg,
                             QString& reason) {
    if (!m_handle || dib.isEmpty()) {
        reason = QStringLiteral("nothing to encode");
        return -1;
    }
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // The buffer's rows are blue, green, red, padded and bottom-up: the encoder reads them
    // in place with the row pitch and the bottom-up flag.
    const int rc =
        tjCompress2(m_handle, dib.pixels(), dib.Width(), dib.BytesPerScanLine(), dib.Height(),
                    TJPF_BGR, &out, &size, TJSAMP_420, quality, TJFLAG_BOTTOMUP);
    if (rc != 0) {
        reason = QString::fromUtf8(tjGetErrorStr2(m_handle));
        const int code = tjGetErrorCode(m_handle);
        tjFree(out);
        return code != 0 ? code : -1;
    }
    jpeg = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    tjFree(out);
    return 0;
}

} // namespace inkwick
