// SPDX-License-Identifier: GPL-3.0-or-later
// The picture formats of today's phones and web pages: HEIC, AVIF, WebP and GIF, still and
// animated. Fixtures are made by libheif's own encoder and Qt's writers from known pixels,
// and every file the import writes is compared with those pixels.
#include "pictures/PictureImport.h"

#include "PictureFixtures.h"
#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/UploadList.h"
#include "testsupport/MemoryEntryBox.h"
#include "testsupport/ScriptedUi.h"

#include <gtest/gtest.h>

#include <tarrow/Tarrow.h>

#include <QColorSpace>
#include <QColorTransform>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTransform>

#include <cmath>

namespace inkwick {
namespace {

using test::readFile;
using test::writeFile;

// A smooth picture whose four corners differ, so that a turn or a mirror shows.
QImage corners(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(255 * x / w, 255 * y / h, 255 - 200 * (x + y) / (w + h)));
    return image;
}

// The peak signal-to-noise ratio of b against a, in decibels; 0 when the sizes differ.
double psnr(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += double(d) * d;
        }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

quint32 be(const QByteArray& b, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

void putBe(QByteArray& b, qsizetype at, int bytes, quint32 v) {
    for (int i = bytes - 1; i >= 0; --i, v >>= 8)
        b[at + i] = char(v & 0xff);
}

struct Box {
    qsizetype start = -1;
    qsizetype size = 0;
};

// The child box of this type within [from, to).
Box findBox(const QByteArray& b, qsizetype from, qsizetype to, const char* type) {
    while (from + 8 <= to) {
        const qsizetype size = be(b, from, 4);
        if (size < 8)
            break;
        if (b.mid(from + 4, 4) == type)
            return {from, size};
        from += size;
    }
    return {};
}

int countBoxes(const QByteArray& b, qsizetype from, qsizetype to) {
    int n = 0;
    for (; from + 8 <= to && be(b, from, 4) >= 8; from += be(b, from, 4))
        ++n;
    return n;
}

// The HEIF file with its primary picture turned by quarter turns counter-clockwise, as a
// phone stores a photo taken on its side: an "irot" property added and associated with the
// primary item, every box around it grown and the item locations behind it moved on.
QByteArray withRotation(QByteArray b, int quarterTurns) {
    const Box meta = findBox(b, 0, b.size(), "meta");
    const Box mdat = findBox(b, 0, b.size(), "mdat");
    if (meta.start < 0 || mdat.start < 0)
        return {};
    const qsizetype metaEnd = meta.start + meta.size;
    const Box pitm = findBox(b, meta.start + 12, metaEnd, "pitm");
    const Box iloc = findBox(b, meta.start + 12, metaEnd, "iloc");
    const Box iprp = findBox(b, meta.start + 12, metaEnd, "iprp");
    if (pitm.start < 0 || iloc.start < 0 || iprp.start < 0 || quint8(b[pitm.start + 8]) != 0)
        return {};
    const Box ipco = findBox(b, iprp.start + 8, iprp.start + iprp.size, "ipco");
    const Box ipma = findBox(b, iprp.start + 8, iprp.start + iprp.size, "ipma");
    if (ipco.start < 0 || ipma.start < 0)
        return {};
    const quint32 primary = be(b, pitm.start + 12, 2);
    const int index = countBoxes(b, ipco.start + 8, ipco.start + ipco.size) + 1;
    const qsizetype grown = 9 + 1; // the property, and its association

    // The item locations point into the data behind the meta box: move them on.
    if (mdat.start > meta.start) {
        const int version = quint8(b[iloc.start + 8]);
        const int offsetSize = quint8(b[iloc.start + 12]) >> 4;
        const int lengthSize = quint8(b[iloc.start + 12]) & 15;
        const int baseSize = quint8(b[iloc.start + 13]) >> 4;
        const int indexSize = version >= 1 ? quint8(b[iloc.start + 13]) & 15 : 0;
        qsizetype at = iloc.start + 14;
        const quint32 items = be(b, at, version < 2 ? 2 : 4);
        at += version < 2 ? 2 : 4;
        for (quint32 i = 0; i < items; ++i) {
            at += version < 2 ? 2 : 4;
            int method = 0;
            if (version >= 1) {
                method = be(b, at, 2) & 15;
                at += 2;
            }
            at += 2; // data reference
            const qsizetype base = at;
            at += baseSize;
            const quint32 extents = be(b, at, 2);
            at += 2;
            if (method == 0 && baseSize > 0)
                putBe(b, base, baseSize, be(b, base, baseSize) + grown);
            for (quint32 e = 0; e < extents; ++e) {
                at += indexSize;
                if (method == 0 && baseSize == 0)
                    putBe(b, at, offsetSize, be(b, at, offsetSize) + grown);
                at += offsetSize + lengthSize;
            }
        }
    }

    // The primary item's associations, and where the new one goes.
    const int ipmaVersion = quint8(b[ipma.start + 8]);
    const bool wide = (quint8(b[ipma.start + 11]) & 1) != 0;
    if (wide)
        return {};
    qsizetype at = ipma.start + 16;
    qsizetype countAt = -1, insertAt = -1;
    for (quint32 e = 0, n = be(b, ipma.start + 12, 4); e < n; ++e) {
        const quint32 item = be(b, at, ipmaVersion < 1 ? 2 : 4);
        at += ipmaVersion < 1 ? 2 : 4;
        const int count = quint8(b[at]);
        if (item == primary)
            countAt = at;
        at += 1 + count;
        if (item == primary)
            insertAt = at;
    }
    if (insertAt < 0)
        return {};
    b[countAt] = char(quint8(b[countAt]) + 1);
    for (const Box& box : {meta, iprp})
        putBe(b, box.start, 4, quint32(box.size + grown));
    putBe(b, ipco.start, 4, quint32(ipco.size + 9));
    putBe(b, ipma.start, 4, quint32(ipma.size + 1));
    b.insert(insertAt, char(0x80 | index)); // essential
    b.insert(ipco.start + ipco.size, QByteArray("\0\0\0\x09irot", 8) + char(quarterTurns & 3));
    return b;
}

// makeGif's picture in two soft colours instead of red over blue, whose sharp edge no JPEG
// keeps well: the top half the first, the bottom half the second.
const QRgb GifTop = qRgb(200, 120, 100);
const QRgb GifBottom = qRgb(170, 110, 130);

QByteArray softGif(int w, int h) {
    QByteArray gif = test::makeGif(w, h);
    int at = 13; // the colour table
    for (const QRgb colour : {GifTop, GifBottom})
        for (const int channel : {qRed(colour), qGreen(colour), qBlue(colour)})
            gif[at++] = char(channel);
    return gif;
}

QImage softGifPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, y < h / 2 ? GifTop : GifBottom);
    return image;
}

// A two-picture GIF animation of softGif's picture, looping.
QByteArray animatedGif(int w, int h) {
    const QByteArray still = softGif(w, h);
    const qsizetype first = 13 + 12; // behind the header and the colour table
    const QByteArray frame = still.mid(first, still.size() - first - 1);
    const QByteArray delay("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
    return still.left(first) + QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19) + delay +
           frame + delay + frame + ';';
}

class PictureFormatsTest : public ::testing::Test {
public:
    PictureFormatsTest() {
        values.blog = blogDir.path();
        session.shortdate = QStringLiteral("20261217");
    }

    // A HEIF or AVIF file of the picture, made by libheif's encoder.
    QByteArray heifOf(const QImage& picture, const char* leaf, bool avif) {
        const QString png = writeFile(work.filePath("source.png"), test::encode(picture, "PNG"));
        const QString out = work.filePath(QLatin1String(leaf));
        QProcess encoder;
        QStringList arguments{"-q", "90", "-o", out, png};
        if (avif)
            arguments.prepend("-A");
        encoder.start(QStringLiteral("heif-enc"), arguments);
        if (!encoder.waitForFinished(60000) || encoder.exitCode() != 0)
            return {};
        return readFile(out);
    }

    QTemporaryDir blogDir, sourceDir, work;
    PublicValues values;
    SessionValues session;
    UploadList uploads;
    test::MemoryEntryBox entry;
    test::ScriptedUi ui;
    tarrow::Tarrow tarrow;
    PictureImport pictures{values, session, uploads, entry, ui, tarrow};
};

TEST_F(PictureFormatsTest, PhonePhotosAndWebPicturesArePublishedUpright) {
    if (QStandardPaths::findExecutable(QStringLiteral("heif-enc")).isEmpty())
        FAIL() << "heif-enc is missing (Debian libheif-examples; scripts/install-deps)";
    const QImage picture = corners(320, 240);
    const QByteArray heic = heifOf(picture, "photo.heic", false);
    const QByteArray avif = heifOf(picture, "photo.avif", true);
    ASSERT_FALSE(heic.isEmpty());
    ASSERT_FALSE(avif.isEmpty());
    const QByteArray turned = withRotation(heic, 1);
    ASSERT_FALSE(turned.isEmpty());
    const QImage onItsSide = picture.transformed(QTransform().rotate(-90));
    const QImage gifPicture = softGifPicture(120, 90);

    struct Case {
        const char* leaf;
        QByteArray bytes;
        QImage expected;       // the picture as it stands upright
        const char* published; // the full picture in the blog folder
        QSize thumb;
    };
    const Case cases[] = {
        {"IMG_0001.HEIC", heic, picture, "20261217_1.jpg", {148, 111}},
        {"IMG_0002.heic", turned, onItsSide, "20261217_2.jpg", {83, 111}},
        {"photo.avif", avif, picture, "20261217_3.jpg", {148, 111}},
        {"photo.webp", test::encode(picture, "WEBP", 95), picture, "20261217_4.jpg", {148, 111}},
        {"still.gif", softGif(120, 90), gifPicture, "20261217_5.jpg", {148, 111}},
        {"moving.gif", animatedGif(120, 90), gifPicture, "20261217_6.gif", {148, 111}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaf);
        uploads.clear();
        entry.setText(QString());
        ui.fileAnswers.push_back(writeFile(sourceDir.filePath(QLatin1String(c.leaf)), c.bytes));
        ui.promptAnswers.push_back(QStringLiteral("Out"));
        pictures.cmdImage();
        ASSERT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join(' ').toStdString();

        const QString full = QLatin1String(c.published);
        const QString base = full.section(QLatin1Char('.'), 0, 0);
        EXPECT_EQ(uploads.lines(), QStringList({base + "t.jpg", base + "t@2x.jpg", full}));
        EXPECT_EQ(entry.text(), "<a href=\"" + full + "\">\r\n<img src=\"" + base +
                                    "t.jpg\" srcset=\"" + base + "t.jpg 1x, " + base +
                                    "t@2x.jpg 2x\" width=\"" + QString::number(c.thumb.width()) +
                                    "\" height=\"" + QString::number(c.thumb.height()) +
                                    "\" alt=\"Out\"></a><br>\r\n<i>Out</i>\r\n");
        if (full.endsWith(".gif")) {
            EXPECT_EQ(readFile(values.blogFile(full)), c.bytes); // the animation as it is
        } else {
            EXPECT_GT(psnr(c.expected, QImage(values.blogFile(full))), 30.0);
        }
        for (const int scale : {1, 2}) {
            const QString leaf = base + (scale == 1 ? "t.jpg" : "t@2x.jpg");
            const QImage thumb(values.blogFile(leaf));
            EXPECT_EQ(thumb.size(), c.thumb * scale) << leaf.toStdString();
            EXPECT_GT(psnr(c.expected.scaled(thumb.size(), Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation),
                           thumb),
                      30.0)
                << leaf.toStdString();
        }
    }
}

// A phone's photo in the wide colours of Display P3 is published in sRGB, as a browser shows
// a JPEG without a profile: its colours stay what they were.
TEST_F(PictureFormatsTest, WideColoursOfAPhonePhotoArePublishedInSrgb) {
    const QRgb colour = qRgb(100, 150, 200);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(colour);
    picture.setColorSpace(QColorSpace(QColorSpace::DisplayP3)); // the PNG carries the profile
    const QString png = work.filePath("p3.png");
    ASSERT_TRUE(picture.save(png, "PNG"));
    const QString heic = work.filePath("p3.heic");
    QProcess encoder;
    encoder.start(QStringLiteral("heif-enc"), {"-q", "95", "-o", heic, png});
    ASSERT_TRUE(encoder.waitForFinished(60000) && encoder.exitCode() == 0)
        << "heif-enc is missing (Debian libheif-examples; scripts/install-deps)";
    const QRgb expected = QColorSpace(QColorSpace::DisplayP3)
                              .transformationToColorSpace(QColorSpace(QColorSpace::SRgb))
                              .map(colour);
    ASSERT_FALSE(test::near(expected, colour, 12)); // the test can tell the two apart

    pictures.applyPicSize(6);
    ui.fileAnswers.push_back(heic);
    pictures.cmdImage();
    ASSERT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join(' ').toStdString();
    const QRgb published = QImage(values.blogFile("20261217_1.jpg")).pixel(32, 24);
    EXPECT_TRUE(test::near(published, expected, 6)) << std::hex << published << " for " << expected;
}

} // namespace
} // namespace inkwick
