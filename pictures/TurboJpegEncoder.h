// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/JpegEncoder.h"

namespace inkwick {

// The JPEG encoder of libjpeg-turbo, reading the buffer's bottom-up padded BGR rows in
// place (no copy of the picture). One instance encodes one file.
class TurboJpegEncoder final : public JpegEncoder {
public:
    TurboJpegEncoder() = default;
    ~TurboJpegEncoder() override;
    TurboJpegEncoder(const TurboJpegEncoder&) = delete;
    TurboJpegEncoder& operator=(const TurboJpegEncoder&) = delete;

    int init() override;
    int encode(const PictureBuffer& dib, int quality, QByteArray& jpeg, QString& reason) override;

private:
    void* m_handle = nullptr;
};

} // namespace inkwick
