// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QtGlobal>

#include <cstddef>
#include <memory>

namespace inkwick {

// The 40-byte bitmap information header that describes the buffer's pixels.
struct BitmapInfoHeader {
    quint32 biSize = 0;
    qint32 biWidth = 0;
    qint32 biHeight = 0;
    quint16 biPlanes = 0;
    quint16 biBitCount = 0;
    quint32 biCompression = 0;
    quint32 biSizeImage = 0;
    qint32 biXPelsPerMeter = 0;
    qint32 biYPelsPerMeter = 0;
    quint32 biClrUsed = 0;
    quint32 biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// A 24-bit picture buffer in plain memory with a fixed byte layout that the JPEG writer
// reads in place: 3 bytes per pixel in the order blue, green, red; each row padded to
// BytesPerScanLine (a multiple of 4); rows stored bottom-up, so stored row 0 is the
// bottom row of the picture. Byte b of stored row r is pixels()[r * BPL + b].
//
// Size arithmetic is 32-bit and guarded: a size whose row length or image size does not
// fit throws std::overflow_error.
class PictureBuffer {
public:
    PictureBuffer() = default;
    ~PictureBuffer() { ClearUp(); }
    PictureBuffer(const PictureBuffer&) = delete;
    PictureBuffer& operator=(const PictureBuffer&) = delete;

    // Empties the buffer, then makes a new one of that size with every byte 0. False when
    // the size is not positive or the memory cannot be had; the buffer is then empty.
    bool Create(qint32 lWidth, qint32 lHeight);

    // Holds the picture at its full size, converted to 24 bits. Transparent parts are
    // put on white. A null picture, or one that cannot be held, leaves the buffer empty.
    void CreateFromPicture(const QImage& picThis);

    // Copies a rectangle of picThis, from (lSrcLeft, lSrcTop), into the buffer at its
    // top-left corner without scaling; a negative width or height stands for the
    // buffer's own. Parts outside either picture are left as they are.
    void LoadPictureBlt(const QImage& picThis, qint32 lSrcLeft, qint32 lSrcTop, qint32 lSrcWidth,
                        qint32 lSrcHeight);

    // Row length in bytes of the last created width.
    qint32 BytesPerScanLine() const { return bytesPerScanLine(m_tHeader.biWidth); }
    // Width and height of the last created buffer, also after ClearUp.
    qint32 Width() const { return m_tHeader.biWidth; }
    qint32 Height() const { return m_tHeader.biHeight; }
    const BitmapInfoHeader& header() const { return m_tHeader; }

    // The first pixel byte; null when empty.
    quint8* pixels() { return m_pBits.get(); }
    const quint8* pixels() const { return m_pBits.get(); }
    bool isEmpty() const { return !m_pBits; }

    // Releases the pixels. Harmless when already empty; the header is kept.
    void ClearUp() { m_pBits.reset(); }

    // (width * 3 + 3) with the two lowest bits cleared; throws std::overflow_error when
    // that does not fit in 32 bits.
    static qint32 bytesPerScanLine(qint32 width);

private:
    struct FreeBits {
        std::size_t length;
        void operator()(quint8* p) const;
    };

    bool allocate(qint32 lWidth, qint32 lHeight);

    BitmapInfoHeader m_tHeader;
    std::unique_ptr<quint8[], FreeBits> m_pBits{nullptr, FreeBits{0}};
};

} // namespace inkwick
