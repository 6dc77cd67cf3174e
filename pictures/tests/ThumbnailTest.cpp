// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/Thumbnail.h"

#include "PictureFixtures.h"
#include "pictures/LoadedPicture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace inkwick {
namespace {

// One-pixel black and white squares: any reduction that picks single pixels instead of
// averaging them shows black, white or stripes; averaging gives an even grey.
QImage checkerboard(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    // Squares with an even x + y are black, so (0, 0) is black and (1, 0) white. Half of each kind
    // averages to 127.5, hence the grey of 128 in the checks.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// QRect's bottom() and right() are the last pixels inside, so both loops include them: QRect(1, 1,
// 146, 109) covers x 1 to 146 and y 1 to 109. ASSERT_TRUE leaves this function at the first bad
// pixel, which avoids thousands of messages.
void expectEvenGrey(const QImage& image, QRect area, int tolerance) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ASSERT_TRUE(test::near(image.pixel(x, y), qRgb(128, 128, 128), tolerance))
                << x << "," << y << " is " << std::hex << image.pixel(x, y);
}

TEST(Thumbnail, ReductionAveragesTheSourcePixels) {
    // 1001 / 148 is about 6.8, not a whole number, so the squares never line up with the
    // thumbnail's pixels. The outermost pixels are left out of the check.
    const QImage thumb =
        drawThumbnail(checkerboard(1001, 751), QSize(148, 111), QRect(0, 0, 148, 111));
    ASSERT_EQ(thumb.size(), QSize(148, 111));
    expectEvenGrey(thumb, QRect(1, 1, 146, 109), 12);
}

TEST(Thumbnail, PictureGoesOverTheTargetOnWhite) {
    const QImage thumb =
        drawThumbnail(test::redOverBlue(100, 50), QSize(148, 111), QRect(0, 18, 148, 74));
    // The target covers rows 18 to 91 (18 + 74 - 1), so 17 and 92 are the nearest rows outside it.
    // Rows 20 and 90 lie just inside, away from the blended edges.
    EXPECT_EQ(thumb.pixel(70, 17), qRgb(255, 255, 255));
    EXPECT_EQ(thumb.pixel(70, 92), qRgb(255, 255, 255));
    EXPECT_EQ(thumb.pixel(70, 20), qRgb(255, 0, 0));
    EXPECT_EQ(thumb.pixel(70, 90), qRgb(0, 0, 255));
}

TEST(Thumbnail, ReducedJpegDecodeAlsoAverages) {
    QTemporaryDir dir;
    const QString path = test::writeFile(dir.filePath("board.jpg"),
                                         test::encode(checkerboard(1200, 900), "JPG", 95));
    const LoadedPicture picture = LoadedPicture::fromFile(path);
    const QImage thumb =
        drawThumbnail(picture.atLeast(QSize(148, 111)), QSize(148, 111), QRect(0, 0, 148, 111));
    expectEvenGrey(thumb, QRect(2, 2, 144, 107), 24);
}

} // namespace
} // namespace inkwick
