// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/PictureBuffer.h"

#include "pictures/OnWhite.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <sys/mman.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace inkwick {

qint32 PictureBuffer::bytesPerScanLine(qint32 width) {
    qint32 bytes = 0;
    if (__builtin_mul_overflow(width, 3, &bytes) || __builtin_add_overflow(bytes, 3, &bytes))
        throw std::overflow_error("picture row length overflows");
    return bytes & ~3;
}

bool PictureBuffer::allocate(qint32 lWidth, qint32 lHeight) {
    const qint32 bpl = bytesPerScanLine(lWidth);
    qint32 imageSize = 0;
    if (__builtin_mul_overflow(lHeight, bpl, &imageSize))
        throw std::overflow_error("picture size overflows");

    m_tHeader = BitmapInfoHeader{};
    m_tHeader.biSize = sizeof(BitmapInfoHeader);
    m_tHeader.biWidth = lWidth;
    m_tHeader.biHeight = lHeight;
    m_tHeader.biPlanes = 1;
    m_tHeader.biBitCount = 24;
    m_tHeader.biCompression = 0;
    m_tHeader.biSizeImage = static_cast<quint32>(imageSize);

    if (lWidth <= 0 || lHeight <= 0)
        return false;
    // Fresh anonymous memory comes zeroed. A photo takes tens of megabytes, every byte of
    // which is written next: mapping the pages in one go is much cheaper than a fault for
    // each of them on the first write.
    const std::size_t length = std::size_t(imageSize);
    void* bits = ::mmap(nullptr, length, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (bits == MAP_FAILED)
        return false;
    m_pBits = std::unique_ptr<quint8[], FreeBits>(static_cast<quint8*>(bits), FreeBits{length});
    return true;
}

void PictureBuffer::FreeBits::operator()(quint8* p) const {
    ::munmap(p, length);
}

bool PictureBuffer::Create(qint32 lWidth, qint32 lHeight) {
    ClearUp();
    return allocate(lWidth, lHeight);
}

void PictureBuffer::CreateFromPicture(const QImage& picThis) {
    ClearUp();
    if (picThis.isNull())
        return;
    if (!Create(picThis.width(), picThis.height()))
        return;
    LoadPictureBlt(picThis, 0, 0, -1, -1);
}

namespace {

// Pixels 0xffRRGGBB to bytes blue, green, red, from `x` on.
void packRowPlain(const quint32* in, quint8* out, qint64 x, qint64 count) {
    in += x;
    out += x * 3;
    // Four pixels at a time become three 32-bit words; the words are laid down in memory
    // order, which is the byte order only on little-endian.
    for (; Q_BYTE_ORDER == Q_LITTLE_ENDIAN && x + 4 <= count; x += 4, in += 4, out += 12) {
        const quint32 p0 = in[0] & 0xFFFFFF, p1 = in[1] & 0xFFFFFF, p2 = in[2] & 0xFFFFFF,
                      p3 = in[3] & 0xFFFFFF;
        const quint32 words[3] = {p0 | p1 << 24, p1 >> 8 | p2 << 16, p2 >> 16 | p3 << 8};
        std::memcpy(out, words, sizeof words);
    }
    for (; x < count; ++x, ++in, out += 3) {
        out[0] = quint8(*in);
        out[1] = quint8(*in >> 8);
        out[2] = quint8(*in >> 16);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// One byte shuffle turns four pixels into twelve bytes: about three times faster than
// the plain loop on a photo. Each store writes 16 bytes, 4 beyond the group; the loop stops
// while those still fall on pixels of this row that are written afterwards.
__attribute__((target("ssse3"))) void packRowShuffle(const quint32* in, quint8* out, qint64 count) {
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    qint64 x = 0;
    for (; x + 6 <= count; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 3), _mm_shuffle_epi8(four, order));
    }
    packRowPlain(in, out, x, count);
}
#endif

void packRow(const quint32* in, quint8* out, qint64 count) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle)
        return packRowShuffle(in, out, count);
#endif
    packRowPlain(in, out, 0, count);
}

} // namespace

void PictureBuffer::LoadPictureBlt(const QImage& picThis, qint32 lSrcLeft, qint32 lSrcTop,
                                   qint32 lSrcWidth, qint32 lSrcHeight) {
    if (isEmpty() || picThis.isNull())
        return;
    const qint32 width = lSrcWidth < 0 ? Width() : lSrcWidth;
    const qint32 height = lSrcHeight < 0 ? Height() : lSrcHeight;

    // The part of the rectangle that lies inside both the source and the buffer.
    const qint64 srcLeft = std::max<qint64>(lSrcLeft, 0);
    const qint64 srcTop = std::max<qint64>(lSrcTop, 0);
    const qint64 dstLeft = srcLeft - lSrcLeft;
    const qint64 dstTop = srcTop - lSrcTop;
    const qint64 cols = std::min<qint64>(
        {qint64(lSrcLeft) + width - srcLeft, qint64(picThis.width()) - srcLeft, Width() - dstLeft});
    const qint64 rows = std::min<qint64>(
        {qint64(lSrcTop) + height - srcTop, qint64(picThis.height()) - srcTop, Height() - dstTop});
    if (cols <= 0 || rows <= 0)
        return;

    const QImage source = onWhite(picThis);
    if (source.isNull()) {
        ClearUp(); // no memory for the copy on white: no picture, which the encoder reports
        return;
    }
    const qint32 bpl = BytesPerScanLine();
    for (qint64 y = 0; y < rows; ++y) {
        const auto* in =
            reinterpret_cast<const quint32*>(source.constScanLine(int(srcTop + y))) + srcLeft;
        // Drawing row 0 is the top; stored row 0 is the bottom.
        quint8* out = m_pBits.get() + (Height() - 1 - (dstTop + y)) * qint64(bpl) + dstLeft * 3;
        packRow(in, out, cols);
    }
}

} // namespace inkwick
