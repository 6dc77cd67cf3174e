// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/LoadedPicture.h"

#include "PictureFixtures.h"
#include "core/FileError.h"
#include "pictures/Metafile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace inkwick {
namespace {

using test::near;

// Checks what becomes of picture files of each kind once loaded. Test data is built in memory,
// written to a temporary folder under a chosen extension, loaded with LoadedPicture::fromFile, and
// compared by size and by a few pixels. Bitmaps, icons and metafiles must arrive as images,
// whereas a JPEG stays a path until atLeast decodes it. Failures must surface as FileError; for
// metafiles the test swaps in other programs through MetafileDrawer to provoke them.
class LoadedPictureTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Writes the bytes and returns the full path. Using a leaf name again, as the alpha cases do,
    // replaces the earlier content.
    QString file(const QString& leaf, const QByteArray& bytes) {
        return test::writeFile(dir.filePath(leaf), bytes);
    }
};

TEST_F(LoadedPictureTest, BitmapsAndIconsBecomePlainBitmaps) {
    const QImage picture = test::redOverBlue(6, 4);
    // The content is the same BMP data both times, so the extension is all that differs.
    for (const char* ext : {"bmp", "dib"}) {
        const LoadedPicture p =
            LoadedPicture::fromFile(file(QStringLiteral("a.") + ext, test::encode(picture, "BMP")));
        EXPECT_EQ(p.size(), QSize(6, 4)) << ext;
        EXPECT_EQ(p.image().pixel(0, 0), qRgb(255, 0, 0)) << ext;
        EXPECT_TRUE(p.jpegFile().isEmpty());
    }

    // 32-bit bitmaps: alpha bytes that are all 0 mean no alpha at all; others are kept, and
    // what they leave transparent goes on white later, as for icons.
    struct Alpha {
        int alpha;
        QRgb pixel;
        bool hasAlpha;
    };
    // With alpha 0 throughout, the colour must come back opaque, or the picture would vanish.
    // Alpha 255 gives the same pixel value but keeps its alpha channel, so the flag alone tells
    // these two cases apart.
    for (const Alpha& c : {Alpha{0, qRgb(255, 0, 0), false}, Alpha{255, qRgb(255, 0, 0), true},
                           Alpha{128, qRgba(255, 0, 0, 128), true}}) {
        const LoadedPicture p = LoadedPicture::fromFile(
            file(QStringLiteral("alpha.bmp"), test::makeBmp32(5, 3, qRgb(255, 0, 0), c.alpha)));
        EXPECT_EQ(p.size(), QSize(5, 3));
        // (4, 2) is the last pixel of a 5 × 3 picture, so a wrong row length or height would
        // probably show here.
        EXPECT_EQ(p.image().pixel(4, 2), c.pixel) << c.alpha;
        EXPECT_EQ(p.image().hasAlphaChannel(), c.hasAlpha) << c.alpha;
    }

    QImage icon(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before the one opaque pixel is set.
    icon.fill(Qt::transparent);
    icon.setPixel(3, 3, qRgba(0, 128, 0, 255));
    QByteArray cursor = test::encode(icon, "ICO");
    // The type field of an icon directory starts at byte 2: 1 stands for an icon and 2 for a
    // cursor.
    cursor[2] = 2; // the same directory, typed as a cursor
    for (const auto& [leaf, bytes] :
         {std::pair{"a.ico", test::encode(icon, "ICO")}, std::pair{"a.cur", cursor}}) {
        const LoadedPicture p = LoadedPicture::fromFile(file(QLatin1String(leaf), bytes));
        EXPECT_EQ(p.size(), QSize(16, 16)) << leaf;
        EXPECT_FALSE(p.image().hasAlphaChannel());
        EXPECT_EQ(p.image().pixel(0, 0), qRgb(255, 255, 255)) << leaf; // transparent: white
        EXPECT_EQ(p.image().pixel(3, 3), qRgb(0, 128, 0)) << leaf;
    }
}

// The run-length form keeps the test file small, although the decoded picture has 144 million
// pixels.
TEST_F(LoadedPictureTest, LargeBitmapsLoad) {
    // 144 megapixels: more than the image readers take by default.
    const LoadedPicture p =
        LoadedPicture::fromFile(file(QStringLiteral("scan.bmp"), test::makeRle8Bmp(12000, 12000)));
    ASSERT_EQ(p.size(), QSize(12000, 12000));
    // The two opposite corners differ in colour, so a picture decoded only in part would not pass.
    EXPECT_EQ(p.image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(p.image().pixel(11999, 11999), qRgb(0, 0, 255));
}

TEST_F(LoadedPictureTest, MetafilesAreDrawnAtTheirOwnSizeOntoWhite) {
    const QRgb red = qRgb(255, 0, 0);
    const LoadedPicture wmf =
        LoadedPicture::fromFile(file(QStringLiteral("a.wmf"), test::makeWmf(200, 100, red)));
    const LoadedPicture emf =
        LoadedPicture::fromFile(file(QStringLiteral("a.emf"), test::makeEmf(120, 80, red)));
    EXPECT_EQ(wmf.size(), QSize(200, 100));
    EXPECT_EQ(emf.size(), QSize(120, 80));
    // The centre and a point a quarter of the way in must both be red, which fails if the drawing
    // lands shrunken in a corner. The tolerance of 8 allows for rounding while drawing.
    for (const LoadedPicture* p : {&wmf, &emf}) {
        const QImage& image = p->image();
        EXPECT_TRUE(near(image.pixel(image.width() / 2, image.height() / 2), red, 8));
        EXPECT_TRUE(near(image.pixel(image.width() / 4, image.height() / 4), red, 8));
    }
}

TEST_F(LoadedPictureTest, FilesThatAreNotSuchPicturesAreFileErrors) {
    // More than 88 bytes long, the least that drawEmf accepts, so as an EMF it is refused for its
    // content and not for its length.
    const QByteArray junk("this is no picture at all, only some text that goes on and on....."
                          "........................................................");
    for (const char* ext : {"bmp", "dib", "ico", "cur", "wmf", "emf", "jpg"}) {
        const QString path = file(QStringLiteral("junk.") + ext, junk);
        try {
            LoadedPicture::fromFile(path);
            ADD_FAILURE() << "loaded " << ext;
        } catch (const FileError& e) {
            // The error must name the very path that was passed in and give a reason; the wording
            // is left open here.
            EXPECT_EQ(e.file(), path);
            EXPECT_FALSE(e.reason().isEmpty());
        }
    }
    EXPECT_THROW(LoadedPicture::fromFile(dir.filePath("missing.wmf")), FileError);
    // A PNG file is copied by the import, never loaded.
    EXPECT_THROW(
        LoadedPicture::fromFile(file("a.png", test::encode(test::redOverBlue(4, 4), "PNG"))),
        FileError);
    // A null image handed over directly counts as a failure too, although no file is involved.
    EXPECT_THROW(LoadedPicture::fromImage(QImage()), FileError);
}

// Whatever goes wrong in the drawing process ends with a FileError naming the file and
// why; the calling process goes on.
TEST_F(LoadedPictureTest, MetafileDrawingFailuresAreFileErrors) {
    // The reason is a fragment to be found in the error's text, so the rest of the wording may
    // change.
    struct Case {
        const char* what;
        QString program;
        QStringList arguments;
        QByteArray bytes;
        const char* reason;
    };
    const QString sh = QStringLiteral("/bin/sh");
    // A valid metafile, so in the cases that use it the failure comes from the program that is
    // run.
    const QByteArray emf = test::makeEmf(40, 30, qRgb(0, 0, 255));
    // Bounds from the lowest to the highest 32-bit number: each side 2^32 pixels, an area
    // past any 64-bit number.
    QByteArray wideEmf = emf;
    // Bytes 8 to 23 hold the bounds as left, top, right, bottom. The low edges become -2^31 and
    // the high ones 2^31 - 1, so drawEmf computes 2^31 - 1 + 2^31 + 1 = 2^32 for each side. The
    // explicit length of 4 matters because the bytes begin with zeros, which would otherwise end
    // the string.
    for (const int at : {8, 12})
        wideEmf.replace(at, 4, QByteArray("\x00\x00\x00\x80", 4));
    for (const int at : {16, 20})
        wideEmf.replace(at, 4, QByteArray("\xff\xff\xff\x7f", 4));
    // Shell commands play a drawing process that misbehaves. Some read their input to the end
    // first, so the reply is judged and not a broken pipe. The octal 377s after the magic bytes
    // make both sides 2^32 - 1. With exec, the sleep replaces the shell, so ending the process
    // ends the sleep itself. The XCPU signal is the one the kernel sends at the time limit,
    // without waiting 10 seconds for it.
    const Case cases[] = {
        {"bounds past any size", MetafileDrawer::defaultProgram(), {}, wideEmf, "no usable size"},
        {"reply of sides past any size",
         sh,
         {"-c", "cat >/dev/null; printf 'IWKM\\377\\377\\377\\377\\377\\377\\377\\377'"},
         emf,
         "no usable picture"},
        {"crash in the library",
         MetafileDrawer::defaultProgram(),
         {},
         test::makeEmfWithoutEnd(40, 30),
         // Sanitizer builds end on the fault with a code of their own.
         "could not be drawn: the drawing"},
        {"refused by the library",
         MetafileDrawer::defaultProgram(),
         {},
         test::makeEmfOversizedRecord(40, 30),
         "not an enhanced metafile"},
        {"hang", sh, {"-c", "exec sleep 30"}, emf, "took longer than 0.5 seconds"},
        {"processor time limit", sh, {"-c", "kill -XCPU $$"}, emf, "crashed or went over"},
        {"no picture", sh, {"-c", "cat >/dev/null; echo hello"}, emf, "no usable picture"},
        {"failure", sh, {"-c", "exit 7"}, emf, "failed with code 7"},
        {"missing program", dir.filePath("no-such-program"), {}, emf, "could not be started"},
    };
    for (const Case& c : cases) {
        MetafileDrawer drawer;
        drawer.program = c.program;
        drawer.arguments = c.arguments;
        // Short for the hang only: a sanitizer build takes its time to report a crash.
        if (QLatin1String(c.what) == QLatin1String("hang"))
            drawer.timeoutMs = 500;
        try {
            // The path does not need to exist: the drawing works from the bytes, and the name
            // serves to label the error.
            drawer.draw(c.bytes, false, QStringLiteral("/pictures/x.emf"));
            ADD_FAILURE() << "drawn: " << c.what;
        } catch (const FileError& e) {
            EXPECT_EQ(e.file(), QStringLiteral("/pictures/x.emf")) << c.what;
            EXPECT_TRUE(e.reason().contains(QLatin1String(c.reason)))
                << c.what << ": " << e.reason().toStdString();
        }
    }
}

// A wait that records what it is told, and stops the drawing when asked to.
class RecordedWait final : public DrawingWait {
public:
    void begin(const QString& file, std::function<void()> cancel) override {
        begun << file;
        if (cancelAtOnce)
            QTimer::singleShot(0, std::move(cancel));
    }
    void end() override { ++ended; }

    bool cancelAtOnce = false;
    QStringList begun;
    int ended = 0;
};

// With a wait the drawing is waited for in the event loop: what the window has to do goes
// on meanwhile, a drawing that takes its time is shown to the wait, which can stop it, and
// the picture, the time limit and the failures come out as without one.
TEST_F(LoadedPictureTest, MetafileDrawingWaitsInTheEventLoopAndCanBeCancelled) {
    std::unique_ptr<QCoreApplication> app;
    static int argc = 1;
    static char name[] = "pictures_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    const QString sh = QStringLiteral("/bin/sh");
    const QString file = QStringLiteral("/pictures/x.emf");
    const QByteArray emf = test::makeEmf(40, 30, qRgb(0, 0, 255));

    {
        SCOPED_TRACE("drawn");
        RecordedWait wait;
        MetafileDrawer drawer;
        drawer.wait = &wait;
        drawer.quietMs = 0; // shown at once
        bool windowWentOn = false;
        QTimer::singleShot(0, [&] { windowWentOn = true; });
        const QImage image = drawer.draw(emf, false, file);
        EXPECT_EQ(image.size(), QSize(40, 30));
        EXPECT_TRUE(near(image.pixel(20, 15), qRgb(0, 0, 255), 8));
        EXPECT_TRUE(windowWentOn);
        EXPECT_EQ(wait.begun, QStringList{file});
        EXPECT_EQ(wait.ended, 1);
    }
    {
        SCOPED_TRACE("cancelled");
        RecordedWait wait;
        wait.cancelAtOnce = true;
        MetafileDrawer drawer;
        drawer.program = sh;
        drawer.arguments = QStringList{QStringLiteral("-c"), QStringLiteral("exec sleep 30")};
        drawer.wait = &wait;
        drawer.quietMs = 0;
        EXPECT_THROW(drawer.draw(emf, false, file), DrawingWait::Cancelled);
        EXPECT_EQ(wait.begun, QStringList{file});
        EXPECT_EQ(wait.ended, 1);
    }
    // The program closing while it waits (the event loops are told to end) ends the
    // drawing, as a cancel does, whether the wait was shown yet or not.
    for (const int quietMs : {0, 60000}) {
        SCOPED_TRACE(quietMs);
        RecordedWait wait;
        MetafileDrawer drawer;
        drawer.program = sh;
        drawer.arguments = QStringList{QStringLiteral("-c"), QStringLiteral("exec sleep 30")};
        drawer.wait = &wait;
        drawer.quietMs = quietMs;
        bool cancelled = false;
        QTimer::singleShot(0, [&] {
            try {
                drawer.draw(emf, false, file);
            } catch (const DrawingWait::Cancelled&) {
                cancelled = true;
            }
        });
        QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(wait.ended, int(wait.begun.size()));
    }
    const struct {
        const char* what;
        const char* script;
        const char* reason;
    } failures[] = {
        {"hang", "exec sleep 30", "took longer than 0.5 seconds"},
        {"no picture", "cat >/dev/null; echo hello", "no usable picture"},
        {"failure", "exit 7", "failed with code 7"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.what);
        RecordedWait wait;
        MetafileDrawer drawer;
        drawer.program = sh;
        drawer.arguments = QStringList{QStringLiteral("-c"), QLatin1String(c.script)};
        drawer.timeoutMs = 500;
        drawer.wait = &wait;
        drawer.quietMs = 0;
        try {
            drawer.draw(emf, false, file);
            ADD_FAILURE() << "drawn";
        } catch (const FileError& e) {
            EXPECT_EQ(e.file(), file);
            EXPECT_TRUE(e.reason().contains(QLatin1String(c.reason))) << e.reason().toStdString();
        }
        EXPECT_EQ(wait.ended, int(wait.begun.size()));
    }
}

TEST_F(LoadedPictureTest, JpegIsReadByHeaderAndDecodedReduced) {
    const QString path =
        file(QStringLiteral("photo.jpg"), test::encode(test::redOverBlue(1200, 800), "JPG"));
    const LoadedPicture p = LoadedPicture::fromFile(path);
    EXPECT_EQ(p.size(), QSize(1200, 800));
    EXPECT_EQ(p.jpegFile(), path);
    // Null at this point shows that nothing has been decoded yet; the size above came from the
    // header.
    EXPECT_TRUE(p.image().isNull());

    struct Case {
        QSize need, decoded;
    };
    // The reductions halve the sides, and the smallest that still covers the need must be chosen.
    // 148 × 99 fits in an eighth, 150 × 100. For 444 × 296 a quarter, 300 × 200, is too small, so
    // it takes a half, 600 × 400. For 888 × 592 even a half is too small, so the full size is
    // decoded.
    for (const Case& c : {Case{{148, 99}, {150, 100}}, Case{{444, 296}, {600, 400}},
                          Case{{888, 592}, {1200, 800}}}) {
        const QImage reduced = p.atLeast(c.need);
        EXPECT_EQ(reduced.size(), c.decoded) << c.need.width();
        EXPECT_TRUE(near(reduced.pixel(0, 0), qRgb(255, 0, 0), 40));
        // Red at the top and blue at the bottom show that the reduced picture covers the whole
        // height and is the right way up.
        EXPECT_TRUE(near(reduced.pixel(0, reduced.height() - 1), qRgb(0, 0, 255), 40));
    }
}

TEST_F(LoadedPictureTest, JpegOrientationTagIsApplied) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // The JPEG writer stores the turn as an orientation tag and leaves the pixels at 64 × 32, so a
    // reader that ignores the tag gets the sides the wrong way round.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(test::redOverBlue(64, 32)));

    const LoadedPicture p = LoadedPicture::fromFile(file(QStringLiteral("turned.jpg"), bytes));
    // The size must already be turned when the file is loaded, before any decoding, since callers
    // work out what they need from it.
    EXPECT_EQ(p.size(), QSize(32, 64));
    const QImage shown = p.atLeast(QSize(32, 64));
    EXPECT_EQ(shown.size(), QSize(32, 64));
    // A quarter turn clockwise brings the red top to the right.
    EXPECT_TRUE(near(shown.pixel(31, 32), qRgb(255, 0, 0), 40));
    // Row 32 is halfway down, so the two checks compare the right and left edges; a turn the other
    // way would swap the colours.
    EXPECT_TRUE(near(shown.pixel(0, 32), qRgb(0, 0, 255), 40));
}

} // namespace
} // namespace inkwick
