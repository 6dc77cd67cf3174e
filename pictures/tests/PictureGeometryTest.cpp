// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/PictureGeometry.h"

#include "PictureFixtures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

namespace inkwick {
namespace {

// Checks the arithmetic that turns a preset and a picture's size into the thumbnail's frame, the
// area drawn within it and the size a PNG is shown at. Fractional results are compared before
// rounding and whole pixels after it, so a failure tells which step went wrong. The last test
// reads sizes from real files, whose 0 x 0 for an unreadable header is an input the display size
// must cope with.
TEST(PictureGeometry, Presets) {
    const auto& p = picturePresets();
    const char* texts[] = {"Small",        "Medium",      "Large", "Small (4:3)",
                           "Medium (4:3)", "Large (4:3)", "Actual"};
    // The -1 marks "Actual", which has no thumbnail size.
    const int sizes[][2] = {{148, 111}, {444, 333}, {888, 666}, {148, 111},
                            {444, 333}, {888, 666}, {-1, 0}};
    // A new preset needs an entry in both tables, because the preset count bounds the loop that
    // indexes them.
    for (int i = 0; i < PicturePresetCount; ++i) {
        EXPECT_STREQ(p[i].text, texts[i]);
        EXPECT_EQ(p[i].width, sizes[i][0]) << i;
        EXPECT_EQ(p[i].height, sizes[i][1]) << i;
        EXPECT_EQ(p[i].stretch, i <= 2) << i;
    }
}

TEST(PictureGeometry, StretchedFrameFollowsThePicture) {
    struct Case {
        QSize picture;
        QSizeF frame;
        QSize pixels;
    };
    const QSize small(148, 111);
    for (const Case& c : {
             Case{{1024, 768}, {148, 111}, {148, 111}},
             Case{{400, 600}, {74, 111}, {74, 111}},
             Case{{500, 500}, {111, 111}, {111, 111}},
             // Only the width of a picture wider than high is bounded by the preset.
             Case{{1100, 1000}, {148, 134.545454}, {148, 135}},
             Case{{5000, 10}, {148, 0.296}, {148, 1}},
         }) {
        // For 1100 x 1000 the width gives 148 * 1000 / 1100 = 134.55, which may exceed the
        // preset's 111; 400 x 600 is bounded by height, 111 * 400 / 600 = 74.
        const QSizeF frame = thumbFrameSize(c.picture, small);
        EXPECT_NEAR(frame.width(), c.frame.width(), 1e-4) << c.picture.width();
        EXPECT_NEAR(frame.height(), c.frame.height(), 1e-4) << c.picture.width();
        // Rounding keeps at least one pixel: 0.296 becomes 1.
        EXPECT_EQ(toPixels(frame), c.pixels) << c.picture.width();
    }
}

TEST(PictureGeometry, FittedPictureIsCentredBetweenWhiteBands) {
    struct Case {
        int preset;
        QSize frame, image;
        QRectF drawn;
        QRect pixels;
    };
    for (const Case& c : {
             Case{3, {148, 111}, {1000, 500}, {0, 18.5, 148, 74}, {0, 18, 148, 74}},
             Case{5, {888, 666}, {500, 1000}, {277.5, 0, 333, 666}, {278, 0, 333, 666}},
             Case{4, {444, 333}, {800, 600}, {0, 0, 444, 333}, {0, 0, 444, 333}},
             Case{0, {74, 111}, {400, 600}, {0, 0, 74, 111}, {0, 0, 74, 111}},
         }) {
        // Presets 3 to 5 keep a fixed frame: 1000 x 500 in 148 x 111 is drawn 74 high, leaving
        // (111 - 74) / 2 = 18.5 above it. Preset 0 fills its frame.
        const QRectF drawn = img2picRect(c.preset, c.frame, c.image);
        EXPECT_NEAR(drawn.left(), c.drawn.left(), 1e-4) << c.image.width();
        EXPECT_NEAR(drawn.top(), c.drawn.top(), 1e-4) << c.image.width();
        EXPECT_NEAR(drawn.width(), c.drawn.width(), 1e-4) << c.image.width();
        EXPECT_NEAR(drawn.height(), c.drawn.height(), 1e-4) << c.image.width();
        // Halves go to the even number, and position and size are rounded separately: 277.5
        // becomes 278 while the width stays 333. Rounding the right edge, 610.5, to 610 would lose
        // a column.
        EXPECT_EQ(toPixels(drawn), c.pixels) << c.image.width();
    }
}

TEST(PictureGeometry, PngDisplaySize) {
    struct Case {
        QSize png;
        int preset;
        QSize shown;
    };
    for (const Case& c : {
             Case{{1600, 1200}, 1, {444, 333}},
             Case{{300, 400}, 0, {83, 111}}, // 83.25
             Case{{0, 0}, 2, {888, 666}},    // unknown: the preset's size
             Case{{3, 222}, 0, {2, 111}},    // 1.5 goes to the even 2
             Case{{5, 222}, 0, {2, 111}},    // 2.5 goes to the even 2
             Case{{222, 222}, 0, {111, 111}},
             // Never an invisible 0: a long picture keeps a pixel across.
             Case{{65500, 2}, 0, {148, 1}},
             Case{{1, 65500}, 2, {1, 666}},
         }) {
        const PicturePreset& p = picturePresets()[std::size_t(c.preset)];
        EXPECT_EQ(pngDisplaySize(c.png, p.width, p.height), c.shown) << c.png.width();
    }
}

TEST(PictureGeometry, PngHeaderSize) {
    QTemporaryDir dir;
    const auto file = [&dir](const char* leaf, const QByteArray& bytes) {
        return test::writeFile(dir.filePath(QLatin1String(leaf)), bytes);
    };
    QImage picture(1600, 1200, QImage::Format_RGB32);
    picture.fill(Qt::green);
    EXPECT_EQ(PNGWH(file("real.png", test::encode(picture, "PNG"))), QSize(1600, 1200));
    // All 32 bits of the width are read, not only the low 16.
    EXPECT_EQ(PNGWH(file("wide.png", test::pngHead(70000, 20))), QSize(70000, 20));
    // The content decides, not the .png name.
    EXPECT_EQ(PNGWH(file("jpeg.png", test::encode(picture, "JPG"))), QSize(0, 0));
    // Six bytes end within the eight-byte PNG signature.
    EXPECT_EQ(PNGWH(file("short.png", QByteArray("\x89PNG\r\n", 6))), QSize(0, 0));
    // A file that cannot be opened gives the same 0 x 0, without an exception.
    EXPECT_EQ(PNGWH(dir.filePath(QStringLiteral("missing.png"))), QSize(0, 0));
}

} // namespace
} // namespace inkwick
