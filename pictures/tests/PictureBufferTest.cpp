// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/PictureBuffer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <stdexcept>

namespace inkwick {
namespace {

// The three bytes of the pixel at drawing position (x, y): blue, green, red.
QRgb storedPixel(const PictureBuffer& dib, int x, int y) {
    // Rows lie bottom-up in memory, so drawing row y is found at Height() - 1 - y: in a buffer two
    // rows high, y = 0 is the second stored row. The cast makes the offset 64-bit before the
    // multiplication, so large buffers cannot overflow an int. The buffer must hold pixels and x,
    // y must lie inside it; nothing here checks that.
    const quint8* p = dib.pixels() + qint64(dib.Height() - 1 - y) * dib.BytesPerScanLine() + x * 3;
    return qRgb(p[2], p[1], p[0]);
}

TEST(PictureBuffer, RowsArePaddedToFourBytes) {
    // Three bytes a pixel, rounded up to a multiple of four: width 3 needs 9 and gets 12, width 4
    // needs exactly 12 and gets no filler, width 5 needs 15 and gets 16.
    const std::pair<int, int> table[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}};
    for (const auto& [width, bytes] : table) {
        PictureBuffer dib;
        ASSERT_TRUE(dib.Create(width, 1));
        EXPECT_EQ(dib.BytesPerScanLine(), bytes) << "width " << width;
    }
}

TEST(PictureBuffer, HeaderDescribesA24BitBottomUpBitmap) {
    PictureBuffer dib;
    ASSERT_TRUE(dib.Create(2, 2));
    const BitmapInfoHeader& h = dib.header();
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 2);
    EXPECT_EQ(h.biHeight, 2);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biCompression, 0u);
    // Two pixels take 6 bytes, padded to 8, times two rows.
    EXPECT_EQ(h.biSizeImage, 16u);
    // The fields or-ed together are zero only when each of them is zero.
    EXPECT_EQ(h.biXPelsPerMeter | h.biYPelsPerMeter | h.biClrUsed | h.biClrImportant, 0u);
    EXPECT_EQ(dib.Height(), 2);
}

TEST(PictureBuffer, PictureIsStoredBlueGreenRedBottomUp) {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(10, 20, 30)); // top left
    picture.setPixel(1, 0, qRgb(40, 50, 60));
    picture.setPixel(2, 0, qRgb(70, 80, 90));
    picture.setPixel(0, 1, qRgb(1, 2, 3)); // bottom left
    picture.setPixel(1, 1, qRgb(4, 5, 6));
    picture.setPixel(2, 1, qRgb(7, 8, 9));

    PictureBuffer dib;
    dib.CreateFromPicture(picture);
    ASSERT_FALSE(dib.isEmpty());
    EXPECT_EQ(dib.Width(), 3);
    EXPECT_EQ(dib.Height(), 2);
    EXPECT_EQ(dib.BytesPerScanLine(), 12);

    const quint8* bits = dib.pixels();
    // First in memory comes the picture's bottom row, each pixel turned round from 1, 2, 3 to 3,
    // 2, 1; three zero bytes fill the 9 bytes up to 12.
    const quint8 row0[12] = {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0};
    const quint8 row1[12] = {30, 20, 10, 60, 50, 40, 90, 80, 70, 0, 0, 0};
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bits), 12),
              QByteArray(reinterpret_cast<const char*>(row0), 12));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bits + 12), 12),
              QByteArray(reinterpret_cast<const char*>(row1), 12));
}

TEST(PictureBuffer, EveryPixelOfEveryWidthLandsInItsPlace) {
    // Rows are packed several pixels at a time; the widths cover every remainder.
    quint32 seed = 1;
    for (int width = 1; width <= 19; ++width) {
        QImage picture(width, 3, QImage::Format_RGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
                // A fixed seed and wrapping unsigned arithmetic give the same pixels on every run.
                // The shift below drops the generator's weakest low bits and leaves 24 bits, which
                // cannot touch the alpha byte.
                seed = seed * 1103515245u + 12345u;
                picture.setPixel(x, y, 0xFF000000u | (seed >> 8));
            }
        PictureBuffer dib;
        dib.CreateFromPicture(picture);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(storedPixel(dib, x, y), picture.pixel(x, y) | 0xFF000000u)
                    << "width " << width << " at " << x << "," << y;
            const quint8* row = dib.pixels() + (2 - y) * dib.BytesPerScanLine();
            // Filler runs from the last pixel to the end of the row: one byte at width 5, none at
            // width 4.
            for (int b = width * 3; b < dib.BytesPerScanLine(); ++b)
                ASSERT_EQ(row[b], 0) << "filler of width " << width;
        }
    }
}

TEST(PictureBuffer, AnyPictureFormatIsConvertedAndTransparencyPutOnWhite) {
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(200, 100, 50, 255));
    // Transparent black tells blending from merely dropping the alpha, which would leave black
    // instead of white.
    argb.setPixel(1, 0, qRgba(0, 0, 0, 0));
    QImage indexed(2, 1, QImage::Format_Indexed8);
    // The palette holds the colours the blended picture ends up with, so one pair of expectations
    // serves all four formats.
    indexed.setColorTable({qRgb(200, 100, 50), qRgb(255, 255, 255)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);

    for (const QImage& picture : {argb, indexed, argb.convertToFormat(QImage::Format_RGBA8888),
                                  indexed.convertToFormat(QImage::Format_RGB888)}) {
        PictureBuffer dib;
        dib.CreateFromPicture(picture);
        ASSERT_FALSE(dib.isEmpty()) << picture.format();
        EXPECT_EQ(storedPixel(dib, 0, 0), qRgb(200, 100, 50)) << picture.format();
        EXPECT_EQ(storedPixel(dib, 1, 0), qRgb(255, 255, 255)) << picture.format();
    }
}

TEST(PictureBuffer, LoadPictureBltCopiesARectangleUnscaled) {
    QImage source(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixel(x, y, qRgb(x * 10, y * 10, 0));
    PictureBuffer dib;
    ASSERT_TRUE(dib.Create(2, 2));
    // Source colours spell out their position, red = 10x and green = 10y, so the pixel from (1, 2)
    // must read 10, 20 and the one from (2, 3) must read 20, 30.
    dib.LoadPictureBlt(source, 1, 2, -1, -1);
    EXPECT_EQ(storedPixel(dib, 0, 0), qRgb(10, 20, 0));
    EXPECT_EQ(storedPixel(dib, 1, 1), qRgb(20, 30, 0));

    // A rectangle reaching past the source copies what is there and leaves the rest.
    ASSERT_TRUE(dib.Create(2, 2));
    dib.LoadPictureBlt(source, 3, 3, 2, 2);
    EXPECT_EQ(storedPixel(dib, 0, 0), qRgb(30, 30, 0));
    // This pixel would come from (4, 4), outside the 4 x 4 source. It is black only because Create
    // gave fresh zeroed pixels; the earlier copy had left 20, 30, 0 here.
    EXPECT_EQ(storedPixel(dib, 1, 1), qRgb(0, 0, 0));
}

TEST(PictureBuffer, ClearUpEmptiesButKeepsTheLastSize) {
    PictureBuffer dib;
    // Clearing a buffer that was never created must be harmless, as must clearing twice, below.
    dib.ClearUp();
    EXPECT_TRUE(dib.isEmpty());
    EXPECT_EQ(dib.Width(), 0);

    ASSERT_TRUE(dib.Create(7, 5));
    dib.ClearUp();
    dib.ClearUp();
    EXPECT_TRUE(dib.isEmpty());
    EXPECT_EQ(dib.pixels(), nullptr);
    // The size outlives the pixels, so a non-zero Width() does not prove there is anything to
    // read; isEmpty() does.
    EXPECT_EQ(dib.Width(), 7);
    EXPECT_EQ(dib.Height(), 5);

    // Recreating at another size works after ClearUp and without it.
    ASSERT_TRUE(dib.Create(3, 3));
    ASSERT_TRUE(dib.Create(1, 9));
    EXPECT_EQ(dib.header().biSizeImage, 36u);
}

TEST(PictureBuffer, SizesThatDoNotFitAreErrorsNotWrappedValues) {
    PictureBuffer dib;
    // 715827882 pixels need 2147483646 bytes, which still fits an int; only the padding to
    // 2147483648 goes past the limit.
    EXPECT_THROW(dib.Create(0x7FFFFFFF / 3, 1), std::overflow_error);
    // Here a row is a modest 300000 bytes, and it is the product with the height, 30000000000,
    // that no longer fits 32 bits.
    EXPECT_THROW(dib.Create(100000, 100000), std::overflow_error);
    EXPECT_TRUE(dib.isEmpty());
    // Sizes without any area are reported by the return value, while sizes too large throw, so
    // callers have to handle both.
    EXPECT_FALSE(dib.Create(0, 4));
    EXPECT_FALSE(dib.Create(4, -1));
    EXPECT_TRUE(dib.isEmpty());

    dib.CreateFromPicture(QImage());
    EXPECT_TRUE(dib.isEmpty());
}

} // namespace
} // namespace inkwick
