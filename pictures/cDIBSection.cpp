/*
 * Keeps a picture as a block of 24-bit blue, green, red rows stored bottom-up, and fills it from a
 * QImage. Creation drops the old picture, writes the header and allocates zeroed pixels; the copy
 * then clips a source rectangle, flattens transparency onto white and writes each row in reverse
 * vertical order. Size arithmetic that leaves 32 bits throws, whereas an empty size or failed
 * allocation gives false.
 */
#include "pictures/cDIBSection.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace inkwick {

// Rounds the row up to a multiple of four bytes: a width of 5 needs 15, and (15 + 3) & ~3 gives
// 16.
qint32 cDIBSection::bytesPerScanLine(qint32 width) {
    qint32 bytes = 0;
    if (__builtin_mul_overflow(width, 3, &bytes) || __builtin_add_overflow(bytes, 3, &bytes))
        throw std::overflow_error("picture row length overflows");
    return bytes & ~3;
}

bool cDIBSection::CreateDIB(qint32 lWidth, qint32 lHeight) {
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
    // calloc: the pages of a large picture are zeroed lazily, only where they are used.
    m_pBits.reset(static_cast<quint8*>(std::calloc(static_cast<size_t>(imageSize), 1)));
    return m_pBits != nullptr;
}

bool cDIBSection::Create(qint32 lWidth, qint32 lHeight) {
    ClearUp();
    return CreateDIB(lWidth, lHeight);
}

void cDIBSection::CreateFromPicture(const QImage& picThis) {
    ClearUp();
    if (picThis.isNull())
        return;
    if (!Create(picThis.width(), picThis.height()))
        return;
    // Negative extents stand for the buffer's own width and height, which here equal the
    // picture's, so all of it is copied.
    LoadPictureBlt(picThis, 0, 0, -1, -1);
}

namespace {

// The source as 32-bit pixels 0xffRRGGBB; transparent parts put on white.
QImage opaqueRgb32(const QImage& picture) {
    if (picture.format() == QImage::Format_RGB32)
        return picture;
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so white must go in before the picture is blended
    // over it.
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, picture);
    painter.end();
    return out;
}

} // namespace

void cDIBSection::LoadPictureBlt(const QImage& picThis, qint32 lSrcLeft, qint32 lSrcTop,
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
    // With lSrcLeft -2, width 10, a source 20 wide and a buffer 10 wide, srcLeft is 0, dstLeft is
    // 2 and cols is min(8, 20, 8) = 8. The 64-bit sums cannot overflow on extreme offsets.
    const qint64 cols = std::min<qint64>(
        {qint64(lSrcLeft) + width - srcLeft, qint64(picThis.width()) - srcLeft, Width() - dstLeft});
    const qint64 rows = std::min<qint64>(
        {qint64(lSrcTop) + height - srcTop, qint64(picThis.height()) - srcTop, Height() - dstTop});
    if (cols <= 0 || rows <= 0)
        return;

    const QImage source = opaqueRgb32(picThis);
    const qint32 bpl = BytesPerScanLine();
    for (qint64 y = 0; y < rows; ++y) {
        const auto* in =
            reinterpret_cast<const QRgb*>(source.constScanLine(int(srcTop + y))) + srcLeft;
        // Drawing row 0 is the top; stored row 0 is the bottom.
        quint8* out = m_pBits.get() + (Height() - 1 - (dstTop + y)) * qint64(bpl) + dstLeft * 3;
        // Only the pixels' bytes are written; the row's padding keeps its contents.
        for (qint64 x = 0; x < cols; ++x) {
            const QRgb p = in[x];
            out[0] = quint8(qBlue(p));
            out[1] = quint8(qGreen(p));
            out[2] = quint8(qRed(p));
            out += 3;
        }
    }
}

} // namespace inkwick
