// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/PictureImport.h"

#include "PictureFixtures.h"
#include "core/FileError.h"
#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/UploadList.h"
#include "pictures/DirectBitmap.h"
#include "pictures/JpegEncoder.h"
#include "pictures/JpegStrips.h"
#include "pictures/LoadedPicture.h"
#include "pictures/PictureBuffer.h"
#include "testsupport/FaultyFileOps.h"
#include "testsupport/MemoryEntryBox.h"
#include "testsupport/ScriptedUi.h"

#include <gtest/gtest.h>

#include <tarrow/Tarrow.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sched.h>
#include <seccomp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace inkwick {
namespace {

using test::near;
using test::readFile;

const QString Filter = QStringLiteral(
    "All Picture Files "
    "(*.bmp;*.dib;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.webp;*.heic;*.heif;*.avif;*.wmf;*.emf;*."
    "ico;*.cur)|"
    "*.bmp;*.dib;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.webp;*.heic;*.heif;*.avif;*.wmf;*.emf;*."
    "ico;*.cur|"
    "Bitmaps (*.bmp;*.dib)|*.bmp;*.dib|GIF Images (*.gif)|*.gif|"
    "JPEG Images (*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif|PNG Image (*.png)|*.png|"
    "WebP Images (*.webp)|*.webp|HEIF and AVIF Images (*.heic;*.heif;*.avif)|*.heic;*.heif;*.avif|"
    "Metafiles (*.wmf;*.emf)|*.wmf;*.emf|Icons (*.ico;*.cur)|*.ico;*.cur|All Files (*.*)|*.*");

// The HTML of a picture with a thumbnail of w x h, offered at twice the size too.
QString linked(const QString& base, const QString& T, int w, int h) {
    return "<a href=\"" + base + ".jpg\">\r\n<img src=\"" + base + "t.jpg\" srcset=\"" + base +
           "t.jpg 1x, " + base + "t@2x.jpg 2x\" width=\"" + QString::number(w) + "\" height=\"" +
           QString::number(h) + "\" alt=\"" + T + "\"></a><br>\r\n<i>" + T + "</i>\r\n";
}

// Each test gets fresh folders, an empty upload list and an importer wired to them. The members
// are public because a free function further down drives the fixture too.
class PictureImportTest : public ::testing::Test {
public:
    PictureImportTest() {
        values.blog = blogDir.path();
        // A fixed date makes the generated file names predictable.
        session.shortdate = QStringLiteral("20261217");
    }

    // A picture file outside the blog folder, chosen in the next file dialog.
    QString choose(const QString& leaf, const QByteArray& bytes) {
        const QString path = test::writeFile(sourceDir.filePath(leaf), bytes);
        // Answers are queued, so a test that calls the file command without choosing first gets a
        // cancelled dialog.
        ui.fileAnswers.push_back(path);
        return path;
    }
    QString blogFile(const QString& leaf) const { return values.blogFile(leaf); }
    // Sorted by name, so expected lists must be too: a picture comes before its thumbnail because
    // '.' sorts before 't'. Folders are listed as well, which shows any that an import might make.
    QStringList blogFiles() const {
        return QDir(values.blog)
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The order matters: the importer at the end is built from the members above it, so they must
    // be constructed before it and destroyed after it.
    QTemporaryDir blogDir, sourceDir;
    PublicValues values;
    SessionValues session;
    UploadList uploads;
    test::MemoryEntryBox entry{QStringLiteral("Before  after")};
    test::ScriptedUi ui;
    tarrow::Tarrow tarrow;
    PictureImport pictures{values, session, uploads, entry, ui, tarrow};
};

TEST_F(PictureImportTest, JpegFileIsCopiedWithAThumbnailAndLinkedHtml) {
    entry.select(7, 0);
    const QString source =
        choose(QStringLiteral("Holiday.JPG"), test::encode(test::redOverBlue(1200, 800), "JPG"));
    ui.promptAnswers.push_back(QStringLiteral("Tom & Jerry \"at sea\""));
    pictures.cmdImage();

    ASSERT_EQ(ui.fileDialogs.size(), 1);
    EXPECT_EQ(ui.fileDialogs[0].title, QStringLiteral("Import Image"));
    EXPECT_EQ(ui.fileDialogs[0].filter, Filter);
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(ui.prompts[0].title, QStringLiteral("Insert Image"));
    EXPECT_EQ(ui.prompts[0].text, QStringLiteral("Enter a caption for the image:"));
    EXPECT_TRUE(ui.prompts[0].defaultText.isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());

    EXPECT_EQ(blogFiles(),
              QStringList({"20261217_1.jpg", "20261217_1t.jpg", "20261217_1t@2x.jpg"}));
    EXPECT_EQ(readFile(blogFile("20261217_1.jpg")), readFile(source));
    const QImage thumb(blogFile("20261217_1t.jpg"), "jpeg");
    EXPECT_EQ(thumb.size(), QSize(148, 99));
    EXPECT_TRUE(near(thumb.pixel(70, 10), qRgb(255, 0, 0), 40));
    EXPECT_TRUE(near(thumb.pixel(70, 90), qRgb(0, 0, 255), 40));
    const QImage thumb2x(blogFile("20261217_1t@2x.jpg"), "jpeg");
    EXPECT_EQ(thumb2x.size(), QSize(296, 198));
    EXPECT_TRUE(near(thumb2x.pixel(140, 20), qRgb(255, 0, 0), 40));
    EXPECT_TRUE(near(thumb2x.pixel(140, 180), qRgb(0, 0, 255), 40));
    EXPECT_EQ(uploads.lines(),
              QStringList({"20261217_1t.jpg", "20261217_1t@2x.jpg", "20261217_1.jpg"}));

    const QString T = QStringLiteral("Tom &amp; Jerry &quot;at sea&quot;");
    EXPECT_EQ(entry.text(), "Before " + linked("20261217_1", T, 148, 99) + " after");
    EXPECT_EQ(entry.selLength(), 0);
    EXPECT_GE(entry.focusCount, 1);
    EXPECT_EQ(pictures.thumbFrame(), QSize(148, 111)); // the preset re-applied afterwards
}

// Every thumbnail is there twice, at its size and at twice its size, and the entry offers
// both to the browser at the thumbnail's size; the page is valid HTML to the checker.
TEST_F(PictureImportTest, ThumbnailsForHighDensityScreensAreOfferedInValidHtml) {
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    const QString vnu = QStringLiteral(INKWICK_VNU_JAR);
    if (java.isEmpty() || !QFileInfo::exists(vnu)) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "java or the HTML checker is missing (scripts/install-deps)";
        GTEST_SKIP() << "java or the HTML checker is missing (scripts/install-deps)";
    }
    entry.setText(QString());
    struct Case {
        int preset;
        QSize picture;
        QSize thumb;
    };
    const Case cases[] = {
        {0, {1200, 800}, {148, 99}},
        {2, {600, 900}, {444, 666}}, // a picture smaller than twice its thumbnail
        {4, {1000, 500}, {444, 333}},
    };
    int n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        pictures.setPicSize(c.preset);
        ui.clipboard = test::redOverBlue(c.picture.width(), c.picture.height());
        ui.promptAnswers.push_back(QStringLiteral("Sea & sky"));
        pictures.cmdClipImg();
        const QString base = "20261217_" + QString::number(n++);
        EXPECT_EQ(QImage(blogFile(base + "t.jpg")).size(), c.thumb);
        EXPECT_EQ(QImage(blogFile(base + "t@2x.jpg")).size(), c.thumb * 2);
        EXPECT_TRUE(entry.text().endsWith(
            linked(base, "Sea &amp; sky", c.thumb.width(), c.thumb.height())));
    }
    EXPECT_TRUE(ui.messages.isEmpty());
    const QString page = test::writeFile(
        sourceDir.filePath("page.html"),
        ("<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
         "<title>Pictures</title>\r\n</head>\r\n<body>\r\n" +
         entry.text() + "</body>\r\n</html>\r\n")
            .toUtf8());
    QProcess checker;
    checker.setProcessChannelMode(QProcess::MergedChannels);
    checker.start(java, {"-jar", vnu, "--errors-only", page});
    ASSERT_TRUE(checker.waitForFinished(120000));
    EXPECT_EQ(checker.exitCode(), 0) << checker.readAll().toStdString();
}

// With a largest side set, a picture larger than that goes online at that size, in its own
// proportions, as a JPEG; the chosen file stays as it was, and a smaller one is copied.
TEST_F(PictureImportTest, LargePicturesGoOnlineAtTheLargestSideSet) {
    QImage photo(6000, 4000, QImage::Format_RGB32);
    photo.fill(qRgb(40, 90, 200));
    for (int y = 0; y < 2000; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(photo.scanLine(y)), 6000, qRgb(230, 60, 30));
    const QByteArray photoBytes = test::encode(photo, "JPG");
    const QByteArray small = test::encode(test::redOverBlue(1200, 800), "JPG");
    struct Case {
        const char* leaf; // empty: from the clipboard
        QByteArray bytes;
        int side;
        QSize online;
        bool copied;
    };
    const Case cases[] = {
        {"big.jpg", photoBytes, 2048, {2048, 1365}, false},
        {"small.jpg", small, 2048, {1200, 800}, true},
        {"big-again.jpg", photoBytes, 0, {6000, 4000}, true},
        {"tall.bmp", test::makeBmp(test::redOverBlue(1000, 2600), {}), 1600, {615, 1600}, false},
        {"", {}, 3840, {3840, 2560}, false},
    };
    int n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaf);
        values.largestSide = c.side;
        QString source;
        if (*c.leaf) {
            source = choose(QLatin1String(c.leaf), c.bytes);
            pictures.cmdImage();
        } else {
            ui.clipboard = test::redOverBlue(6000, 4000);
            pictures.cmdClipImg();
        }
        ASSERT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join(' ').toStdString();
        const QString base = "20261217_" + QString::number(n++);
        const QImage online(blogFile(base + ".jpg"), "jpeg");
        EXPECT_EQ(online.size(), c.online);
        if (!source.isEmpty()) {
            EXPECT_EQ(readFile(source), c.bytes); // the original as it was
            EXPECT_EQ(readFile(blogFile(base + ".jpg")) == c.bytes, c.copied);
        }
        EXPECT_TRUE(near(online.pixel(c.online.width() / 2, 2), qRgb(255, 0, 0), 60) ||
                    near(online.pixel(c.online.width() / 2, 2), qRgb(230, 60, 30), 60));
    }
    // A PNG is published as it is, whatever its size.
    values.largestSide = 1600;
    const QString png = choose("chart.png", test::encode(test::redOverBlue(2000, 1500), "PNG"));
    pictures.cmdImage();
    EXPECT_EQ(readFile(blogFile("20261217_1.png")), readFile(png));
}

TEST_F(PictureImportTest, NamesAreNumberedPerExtension) {
    choose(QStringLiteral("a.jpeg"), test::encode(test::redOverBlue(40, 30), "JPG"));
    pictures.cmdImage();
    choose(QStringLiteral("b.bmp"), test::encode(test::redOverBlue(40, 30), "BMP"));
    pictures.cmdImage();
    choose(QStringLiteral("c.png"), test::encode(test::redOverBlue(40, 30), "PNG"));
    pictures.cmdImage();

    EXPECT_EQ(blogFiles(), QStringList({"20261217_1.jpg", "20261217_1.png", "20261217_1t.jpg",
                                        "20261217_1t@2x.jpg", "20261217_2.jpg", "20261217_2t.jpg",
                                        "20261217_2t@2x.jpg"}));
    EXPECT_EQ(
        uploads.lines(),
        QStringList({"20261217_1t.jpg", "20261217_1t@2x.jpg", "20261217_1.jpg", "20261217_2t.jpg",
                     "20261217_2t@2x.jpg", "20261217_2.jpg", "20261217_1.png"}));
    EXPECT_EQ(QImage(blogFile("20261217_2.jpg"), "jpeg").size(), QSize(40, 30));
    EXPECT_EQ(pictures.nextJPEG("jpg"), QStringLiteral("20261217_3"));
    // An animation's thumbnails take the JPEG pictures' names: 1 and 2 are taken.
    EXPECT_EQ(pictures.nextJPEG("gif"), QStringLiteral("20261217_3"));
    EXPECT_EQ(pictures.nextJPEG("png"), QStringLiteral("20261217_2"));
}

TEST_F(PictureImportTest, ActualWritesOnlyThePictureAndUnlinkedHtml) {
    // Preset 0 goes first so that the height and the frame hold known values, which index 6 must
    // then leave alone.
    pictures.setPicSize(0);
    pictures.setPicSize(6);
    EXPECT_EQ(pictures.picw(), -1);
    EXPECT_EQ(pictures.pich(), 111); // "Actual" leaves the height and frame alone
    EXPECT_EQ(pictures.thumbFrame(), QSize(148, 111));

    entry.setText(QString());
    choose(QStringLiteral("shot.bmp"), test::encode(test::redOverBlue(30, 20), "BMP"));
    ui.promptAnswers.push_back(QStringLiteral("Fish & chips"));
    pictures.cmdImage();

    // At this size the page shows the full picture itself, so there is neither a thumbnail nor a
    // link around the image.
    EXPECT_EQ(blogFiles(), QStringList({"20261217_1.jpg"}));
    EXPECT_EQ(uploads.lines(), QStringList({"20261217_1.jpg"}));
    EXPECT_EQ(entry.text(), QStringLiteral("<img src=\"20261217_1.jpg\" alt=\"Fish &amp; "
                                           "chips\"><br>\r\n<i>Fish &amp; chips</i>\r\n"));
}

TEST_F(PictureImportTest, PngIsCopiedAndShownAtThePresetSize) {
    pictures.setPicSize(1);
    entry.setText(QString());
    QImage picture(1600, 1200, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    const QString source = choose(QStringLiteral("chart.PNG"), test::encode(picture, "PNG"));
    pictures.cmdImage(); // caption cancelled: empty alt and italic line

    EXPECT_EQ(blogFiles(), QStringList({"20261217_1.png"}));
    // The preset changes only the width and height in the HTML; the copied file keeps its 1600 x
    // 1200 pixels.
    EXPECT_EQ(readFile(blogFile("20261217_1.png")), readFile(source));
    EXPECT_EQ(uploads.lines(), QStringList({"20261217_1.png"}));
    // The link and the image both name the one PNG file, and 1600 x 1200 at the second preset is
    // shown as 444 x 333.
    EXPECT_EQ(entry.text(),
              QStringLiteral("<a href=\"20261217_1.png\">\r\n<img src=\"20261217_1.png\" "
                             "alt=\"\" width=\"444\" height=\"333\"></a>"
                             "<br>\r\n<i></i>\r\n"));

    // "Actual" gets no size.
    entry.setText(QString());
    pictures.setPicSize(6);
    choose(QStringLiteral("c.png"), test::encode(picture, "PNG"));
    pictures.cmdImage();
    // The number is 2 because the first PNG is still in the folder.
    EXPECT_EQ(entry.text(),
              QStringLiteral("<img src=\"20261217_2.png\" alt=\"\"><br>\r\n<i></i>\r\n"));
}

TEST_F(PictureImportTest, UnrecognisedTypesAreShownAndImportNothing) {
    for (const char* leaf : {"photo.tiff", "picture", "notes.txt", "shot."}) {
        ui.messages.clear();
        choose(QLatin1String(leaf), test::encode(test::redOverBlue(8, 8), "BMP"));
        pictures.cmdImage();
        ASSERT_EQ(ui.messages.size(), 1) << leaf;
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Import Error"));
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("Unrecognised image file type"));
    }
    EXPECT_TRUE(ui.prompts.isEmpty());
    EXPECT_TRUE(blogFiles().isEmpty());
    EXPECT_TRUE(uploads.lines().isEmpty());
    EXPECT_EQ(entry.text(), QStringLiteral("Before  after"));
}

TEST_F(PictureImportTest, FilesAreReadByWhatTheyHold) {
    const QImage picture = test::redOverBlue(40, 30);
    const QByteArray jpeg = test::encode(picture, "JPG");
    struct Case {
        const char* leaf;
        QByteArray bytes;
        const char* written; // the full-size file
        bool copied;         // byte for byte
    };
    // The numbers run on through the table, separately for JPEG and PNG, so adding or moving a
    // case shifts the names after it.
    const Case cases[] = {
        {"photo.bmp", jpeg, "20261217_1.jpg", true},
        {"photo.emf", jpeg, "20261217_2.jpg", true},
        {"shot.jpg", test::encode(picture, "BMP"), "20261217_3.jpg", false},
        {"chart.ico", test::encode(picture, "PNG"), "20261217_1.png", true},
        {"drawing.cur", test::makeWmf(40, 30, qRgb(255, 0, 0)), "20261217_4.jpg", false},
        {"icon.wmf", test::encode(picture, "ICO"), "20261217_5.jpg", false},
        {"anim.dib", test::makeGif(40, 30), "20261217_6.jpg", false},
    };
    for (const Case& c : cases) {
        const QString source = choose(QLatin1String(c.leaf), c.bytes);
        pictures.cmdImage();
        EXPECT_TRUE(ui.messages.isEmpty())
            << c.leaf << ": " << ui.messageTexts().join("").toStdString();
        const QString written = blogFile(QLatin1String(c.written));
        if (c.copied) {
            EXPECT_EQ(readFile(written), readFile(source)) << c.leaf;
        }
        const QImage shown(written);
        EXPECT_EQ(shown.size(), QSize(40, 30)) << c.leaf;
        // Row 3 lies in the upper half, which is red in every case; the metafile is red all over.
        EXPECT_TRUE(near(shown.pixel(20, 3), qRgb(255, 0, 0), 40)) << c.leaf;
    }
    // The last case is a GIF, and it gets a thumbnail like any other converted picture.
    EXPECT_TRUE(blogFiles().contains("20261217_6t.jpg"));
}

// Compares two routes for one picture: the import from the file and the import of the same picture
// from the clipboard. Both must give the same result whether the bitmap is read straight into the
// buffer or through the image readers. Every source pixel differs from its neighbours, so a wrong
// stride, row order or channel order shows up.
TEST_F(PictureImportTest, BitmapsInTheBuffersLayoutAreReadAsTheyAre) {
    using test::BmpLayout;
    // The layout's default masks leave alpha out; these put it in the top byte.
    const quint32 alphaMask[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
    struct Case {
        const char* name;
        int w, h;
        BmpLayout layout;
        bool direct; // read straight into the buffer; otherwise by the image readers
    };
    // An alpha byte matters only if a mask claims it and some pixel uses it: with the mask and
    // alpha 0 the file is still read directly, with alpha 128 it is not. A wrong image size field
    // does not stop a direct read, but swapped masks and a colour table do. The narrow widths
    // cover the row padding.
    const Case cases[] = {
        {"24-bit, rows padded", 301, 203, {}, true},
        {"width 1", 1, 3, {}, true},
        {"width 2", 2, 2, {}, true},
        {"width 3", 3, 5, {}, true},
        {"top-down", 7, 5, {.topDown = true}, true},
        {"version 5 header", 6, 4, {.infoSize = 124}, true},
        {"image size 0", 5, 4, {.sizeImage = 0}, true},
        {"image size too large", 5, 4, {.sizeImage = 1u << 30}, true},
        {"32-bit", 5, 4, {.bits = 32, .alpha = 0x5a}, true},
        {"32-bit top-down", 101, 67, {.bits = 32, .topDown = true, .alpha = 255}, true},
        {"32-bit bit fields", 6, 3, {.bits = 32, .compression = 3, .alpha = 0x77}, true},
        {"32-bit version 4, no alpha mask",
         5,
         4,
         {.bits = 32, .infoSize = 108, .compression = 3, .alpha = 0x33},
         true},
        {"32-bit alpha all 0",
         9,
         7,
         {.bits = 32,
          .infoSize = 124,
          .compression = 3,
          .masks = {alphaMask[0], alphaMask[1], alphaMask[2], alphaMask[3]}},
         true},
        {"32-bit alpha in use",
         9,
         7,
         {.bits = 32,
          .infoSize = 124,
          .compression = 3,
          .masks = {alphaMask[0], alphaMask[1], alphaMask[2], alphaMask[3]},
          .alpha = 128},
         false},
        {"32-bit red and blue swapped",
         5,
         4,
         {.bits = 32, .compression = 3, .masks = {0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0}},
         false},
        {"colour table", 5, 4, {.colours = 2}, false},
        // Taller than a strip: encoded strip by strip, side by side.
        {"strips, odd width", 37, 530, {}, true},
        {"strips, top-down", 20, 600, {.topDown = true}, true},
        {"strips, 32-bit", 23, 515, {.bits = 32, .alpha = 0x5a}, true},
        {"strips, 32-bit top-down", 18, 770, {.bits = 32, .topDown = true, .alpha = 1}, true},
    };
    // Each case uses two numbers, one for the file and one for the clipboard: 1 and 2, then 3 and
    // 4.
    int n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = test::everyPixelDiffers(c.w, c.h);
        const QString path = choose(QStringLiteral("picture.bmp"), test::makeBmp(source, c.layout));
        // This object only asks which route the file qualifies for; the import below opens the
        // file again by itself.
        DirectBitmap bitmap;
        EXPECT_EQ(bitmap.open(path), c.direct);
        // What the image readers make of the file, which the fixture must have written as
        // meant.
        const QImage read = LoadedPicture::fromFile(path).image();
        // Only for the direct layouts must the readers' pixels equal the source. With swapped
        // masks or alpha in use the readers rightly see something else.
        if (c.direct) {
            EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), source);
        }

        // The file, then the same picture as the image readers read it: the same JPEG files,
        // full size and thumbnail.
        pictures.cmdImage();
        // Using the readers' picture rather than the source keeps the comparison fair where the
        // two differ.
        ui.clipboard = read;
        pictures.cmdClipImg();
        ASSERT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join("").toStdString();
        const QString file = QStringLiteral("20261217_%1").arg(n);
        const QString clip = QStringLiteral("20261217_%1").arg(n + 1);
        n += 2;
        EXPECT_EQ(QImage(blogFile(file + ".jpg")).size(), QSize(c.w, c.h));
        // Up to one strip the picture is encoded in one piece, so even the bytes must agree. The
        // limit depends on the width.
        if (c.h <= JpegStrips::stripRows(c.w)) {
            EXPECT_TRUE(readFile(blogFile(file + ".jpg")) == readFile(blogFile(clip + ".jpg")))
                << "the full-size pictures differ";
        } else {
            // Strips joined by restart markers: other bytes, the very same pixels.
            EXPECT_TRUE(readFile(blogFile(file + ".jpg")).contains("\xFF\xDD"));
            EXPECT_EQ(QImage(blogFile(file + ".jpg")), QImage(blogFile(clip + ".jpg")))
                << "the full-size pictures differ";
        }
        // The thumbnails must match byte for byte in both branches.
        EXPECT_TRUE(readFile(blogFile(file + "t.jpg")) == readFile(blogFile(clip + "t.jpg")))
            << "the thumbnails differ";
    }
}

// Runs every kind of failing file through one fixture after one good import. Each failure must
// give one message that names the file, and the entry, upload list, folder and thumbnail frame
// must end up as the good import left them.
TEST_F(PictureImportTest, FilesThatCannotBeImportedAreShown) {
    // A tall picture first, so that the frame was changed and must be restored.
    choose(QStringLiteral("tall.bmp"), test::encode(test::redOverBlue(20, 60), "BMP"));
    pictures.cmdImage();
    // 20 x 60 is bounded by the height: 111 * 20 / 60 = 37. The frame therefore differs from the
    // preset's 148 x 111 while this picture is handled.
    ASSERT_EQ(QImage(blogFile("20261217_1t.jpg"), "jpeg").size(), QSize(37, 111));
    // Snapshots taken after the one good import; the end of the test compares against them.
    const QString after = entry.text();
    const QStringList listed = uploads.lines();
    const QStringList files = blogFiles();

    pictures.cmdImage(); // dialog cancelled: nothing to say
    EXPECT_TRUE(ui.messages.isEmpty());

    struct Case {
        const char* leaf;
        QByteArray bytes;
        // A part of the expected message; an empty one leaves the wording open and checks only the
        // start of the text.
        const char* reason;
    };
    const QByteArray jpeg = test::encode(test::redOverBlue(64, 64), "JPG");
    // A header that says it is far longer than the file.
    QByteArray lyingHeader = test::makeBmp(test::redOverBlue(20, 10), {.infoSize = 124});
    // The header's length is stored from byte 14, low byte first. Setting its third byte to 0x7f
    // turns 124 into 0x7f007c, over eight million.
    lyingHeader[16] = '\x7f';
    // A 32-bit bitmap claiming the largest width and height there are.
    QByteArray huge = test::makeBmp(test::redOverBlue(2, 2), {.bits = 32});
    // Width and height are four bytes each from offsets 18 and 22. With ff ff ff 7f both become
    // 2147483647, so a size computed in 32 bits would overflow.
    for (int at : {18, 19, 20, 22, 23, 24})
        huge[at] = '\xff';
    huge[21] = huge[25] = '\x7f';
    // In the bitmaps cut short, 7 missing bytes break into the last 60-byte row, while 80 missing
    // bytes are exactly one row of 20 four-byte pixels. The last file has the opening bytes of a
    // placeable metafile and nothing but 0xff after them.
    const Case cases[] = {
        {"broken.bmp", "not a bitmap", "no picture of a kind"},
        {"empty.jpg", "", "no picture of a kind"},
        {"cut.jpg", jpeg.left(jpeg.size() / 3), ""},
        {"cut.bmp", test::makeBmp(test::redOverBlue(20, 10), {}).chopped(7),
         "The bitmap's pixels end before its last row."},
        {"cut32.bmp", test::makeBmp(test::redOverBlue(20, 10), {.bits = 32}).chopped(80),
         "The bitmap's pixels end before its last row."},
        {"lying.bmp", lyingHeader, ""},
        {"huge.bmp", huge, "The bitmap's pixels end before its last row."},
        // The converter library reads past its buffer: the drawing process crashes, the
        // program goes on.
        {"hostile.emf", test::makeEmfWithoutEnd(64, 64), "could not be drawn: the drawing"},
        {"bitblt.emf", test::makeEmfShortBitBlt(64, 64), "could not be drawn: the drawing"},
        {"oversized.emf", test::makeEmfOversizedRecord(64, 64), "enhanced metafile"},
        {"junk.wmf", QByteArray("\xD7\xCD\xC6\x9A", 4) + QByteArray(40, '\xff'), "metafile"},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the count of one below belongs to this file alone.
        ui.messages.clear();
        const QString path = choose(QLatin1String(c.leaf), c.bytes);
        pictures.cmdImage();
        ASSERT_EQ(ui.messages.size(), 1) << c.leaf;
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Import Error"));
        EXPECT_TRUE(ui.messages[0].text.startsWith("The picture file could not be imported.\n\n'" +
                                                   path + "': "))
            << ui.messages[0].text.toStdString();
        EXPECT_TRUE(ui.messages[0].text.contains(QLatin1String(c.reason)))
            << ui.messages[0].text.toStdString();
    }
    // A missing blog folder is said too.
    ui.messages.clear();
    // The folder does not exist, so a perfectly good JPEG fails when it is written rather than
    // when it is read.
    values.blog = blogDir.filePath(QStringLiteral("gone"));
    choose(QStringLiteral("fine.jpg"), jpeg);
    pictures.cmdImage();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.contains(values.blog));

    // Only the tall picture got as far as the caption; no failing file asked for one.
    EXPECT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(entry.text(), after);
    EXPECT_EQ(uploads.lines(), listed);
    // The listing uses this path, so the real folder must be back before the files are compared.
    values.blog = blogDir.path();
    EXPECT_EQ(blogFiles(), files);
    EXPECT_EQ(pictures.thumbFrame(), QSize(148, 111));
    // Focus returns to the entry after every command, failed or not: the tall picture, the
    // cancelled dialog, eleven bad files and the missing folder make 14.
    EXPECT_EQ(entry.focusCount, 14);
}

// Metafiles have no pixels of their own, so the size must come from their headers: the full
// picture keeps the stated size, and the thumbnail of 200 x 100 is 148 x 74. The upper-case
// extension must be accepted too.
TEST_F(PictureImportTest, MetafilesImportAsPicturesOfTheirSize) {
    choose(QStringLiteral("drawing.WMF"), test::makeWmf(200, 100, qRgb(0, 0, 255)));
    pictures.cmdImage();
    choose(QStringLiteral("drawing.emf"), test::makeEmf(120, 80, qRgb(0, 0, 255)));
    pictures.cmdImage();
    EXPECT_EQ(QImage(blogFile("20261217_1.jpg"), "jpeg").size(), QSize(200, 100));
    EXPECT_EQ(QImage(blogFile("20261217_1t.jpg"), "jpeg").size(), QSize(148, 74));
    EXPECT_EQ(QImage(blogFile("20261217_2.jpg"), "jpeg").size(), QSize(120, 80));
    const QImage big(blogFile("20261217_2.jpg"), "jpeg");
    // The centre is checked because a drawing that failed quietly would still have the right size.
    EXPECT_TRUE(near(big.pixel(60, 40), qRgb(0, 0, 255), 40));
}

TEST_F(PictureImportTest, ClipboardPictureWithFittedThumbnail) {
    pictures.setPicSize(3);
    entry.setText(QString());
    ui.clipboard = test::redOverBlue(1000, 500);
    ui.promptAnswers.push_back(QStringLiteral("Sky"));
    pictures.cmdClipImg();

    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(entry.text(), linked("20261217_1", "Sky", 148, 111));
    EXPECT_EQ(uploads.lines(),
              QStringList({"20261217_1t.jpg", "20261217_1t@2x.jpg", "20261217_1.jpg"}));
    EXPECT_EQ(QImage(blogFile("20261217_1.jpg"), "jpeg").size(), QSize(1000, 500));
    const QImage thumb(blogFile("20261217_1t.jpg"), "jpeg");
    ASSERT_EQ(thumb.size(), QSize(148, 111));
    // The picture takes rows 18 to 91; white bands above and below.
    EXPECT_TRUE(near(thumb.pixel(70, 5), qRgb(255, 255, 255), 24));
    EXPECT_TRUE(near(thumb.pixel(70, 30), qRgb(255, 0, 0), 40));
    EXPECT_TRUE(near(thumb.pixel(70, 80), qRgb(0, 0, 255), 40));
    EXPECT_TRUE(near(thumb.pixel(70, 105), qRgb(255, 255, 255), 24));
}

// Nothing was put on the scripted clipboard, so the command must stop with a message before it
// asks for a caption or writes a file.
TEST_F(PictureImportTest, ClipboardWithoutPictureChangesNothing) {
    pictures.cmdClipImg();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Incorrect Clipboard Format"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("No valid image on clipboard"));
    EXPECT_EQ(entry.text(), QStringLiteral("Before  after"));
    EXPECT_TRUE(uploads.lines().isEmpty());
    // The entry gets the focus back even when there was nothing to insert.
    EXPECT_EQ(entry.focusCount, 1);
}

TEST_F(PictureImportTest, ClipboardFailureIsShownAndInsertsNothing) {
    values.blog = blogDir.filePath(QStringLiteral("gone"));
    ui.clipboard = test::redOverBlue(10, 10);
    pictures.cmdClipImg();
    ASSERT_EQ(ui.messages.size(), 1);
    // The same missing folder shows a critical icon here but an exclamation mark when a file is
    // imported.
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(ui.messages[0].text.contains(values.blog));
    EXPECT_TRUE(ui.prompts.isEmpty());
    EXPECT_EQ(entry.text(), QStringLiteral("Before  after"));
    EXPECT_TRUE(uploads.lines().isEmpty());
    // The import must not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(values.blog));
}

// From here on no thread can be started, as under a tight memory limit: creating one fails
// with EAGAIN.
bool failThreadCreation() {
    // Everything is allowed except what the rules below name. A loaded filter cannot be taken off
    // again, so this may only run in a process that ends with the test.
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    // clone is refused only when its flags ask for a thread, so new processes can still be
    // started. The flags of clone3 sit in a structure that a filter cannot look into; it is
    // refused outright with ENOSYS, on which the C library falls back to clone and meets the first
    // rule.
    const bool ok = filter &&
                    seccomp_rule_add(filter, SCMP_ACT_ERRNO(EAGAIN), SCMP_SYS(clone), 1,
                                     SCMP_A0(SCMP_CMP_MASKED_EQ, scmp_datum_t(CLONE_THREAD),
                                             scmp_datum_t(CLONE_THREAD))) == 0 &&
                    seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0 &&
                    seccomp_load(filter) == 0;
    // This frees only the description of the filter; the loaded one stays in force in the kernel.
    seccomp_release(filter);
    // Proves the filter by trying it: a thread that starts is joined and means failure, while the
    // exception thrown for EAGAIN means success.
    return ok && std::thread::hardware_concurrency() > 0 && [] {
        try {
            std::thread([] {}).join();
            return false;
        } catch (const std::system_error&) {
            return true;
        }
    }();
}

// Imports large pictures of every kind with no thread to be had; the exit status says
// whether all of them arrived without a message.
int importWithoutThreads(PictureImportTest& t) {
    // Large enough that the image library would share the work out among threads.
    const QByteArray bitmap = test::makeRle8Bmp(3000, 2000);
    const QByteArray alpha = test::makeBmp32(1500, 1000, qRgb(0, 0, 255), 128);
    const QByteArray direct = test::makeBmp(test::redOverBlue(3000, 2000), {});
    const QByteArray jpeg = test::encode(test::redOverBlue(3000, 2000), "JPG");
    alarm(60); // a hang ends the test instead of stalling it
    if (!failThreadCreation()) {
        std::fputs("threads could still be started\n", stderr);
        return 2;
    }
    for (const auto& [leaf, bytes] :
         {std::pair{"scan.bmp", bitmap}, std::pair{"alpha.bmp", alpha},
          std::pair{"direct.bmp", direct}, std::pair{"photo.jpg", jpeg}}) {
        t.choose(QLatin1String(leaf), bytes);
        t.pictures.cmdImage();
    }
    t.ui.clipboard = test::redOverBlue(3000, 2000);
    t.pictures.cmdClipImg();
    QStringList expected;
    for (int n = 1; n <= 5; ++n)
        for (const char* end : {".jpg", "t.jpg", "t@2x.jpg"})
            expected << "20261217_" + QString::number(n) + end;
    if (!t.ui.messages.isEmpty() || t.blogFiles() != expected) {
        std::fprintf(stderr, "messages: %s\nfiles: %s\n",
                     qPrintable(t.ui.messageTexts().join(" | ")),
                     qPrintable(t.blogFiles().join(" ")));
        return 1;
    }
    return 0;
}

TEST_F(PictureImportTest, LargePicturesImportWhenNoThreadCanStart) {
    // In this style the child runs the test program afresh instead of going on from a plain fork,
    // so it does not inherit the state of a process that may already have had threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The import runs in the child process, so neither the thread filter nor the alarm touches the
    // tests that follow. _Exit ends the child at once with the returned status, without running
    // exit handlers.
    EXPECT_EXIT(std::_Exit(importWithoutThreads(*this)), ::testing::ExitedWithCode(0), "");
}

// Fails every encode, as a full disk or a broken encoder would.
class BrokenEncoder final : public JpegEncoder {
public:
    int init() override { return 0; }
    int encode(const PictureBuffer&, int, QByteArray&, QString&) override { return 5; }
};

// A picture that cannot be written is shown as failed and leaves nothing behind: no file, no
// line on the upload list, no picture in the entry that the page would miss.
TEST_F(PictureImportTest, FailedJpegWriteIsShownAndLeavesNothing) {
    // A full disk at the second file written, the thumbnail: only that write fails.
    test::FaultyFileOps faulty;
    // The full picture is the first write and succeeds, so it is already on disk when the
    // thumbnail fails and has to be removed again.
    faulty.failAt(test::FaultyFileOps::Step::Write, 2, ENOSPC);
    pictures.setFileOps(&faulty);
    entry.setText(QString());
    ui.clipboard = test::redOverBlue(64, 48);
    pictures.cmdClipImg();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Inkwick"));
    // The message names the thumbnail, the file that failed, not the full picture.
    EXPECT_EQ(ui.messages[0].text,
              "Failed to save the picture to the file: '" + blogFile("20261217_1t.jpg") + "'");
    EXPECT_EQ(blogFiles(), QStringList()); // no temporary file left, the full picture gone
    EXPECT_EQ(entry.text(), QString());
    EXPECT_EQ(uploads.lines(), QStringList());

    // An encoder failure: the first write is reported, and the old file at a name in use stays.
    pictures.setFileOps(nullptr);
    BrokenEncoder broken;
    // The encoder fails before there are any bytes to store, so this covers a path that the
    // failing file operations did not reach.
    pictures.setEncoder(&broken);
    ui.messages.clear();
    // A thumbnail left over under number 2. Cleaning up after the failed picture must not take it
    // along.
    test::writeFile(blogFile("20261217_2t.jpg"), "older thumbnail");
    pictures.cmdClipImg();
    // One message for the full picture; no second one for a thumbnail that was then not attempted.
    EXPECT_EQ(ui.messageTexts(), QStringList({"Failed to save the picture to the file: '" +
                                              blogFile("20261217_1.jpg") + "'"}));
    EXPECT_EQ(readFile(blogFile("20261217_2t.jpg")), "older thumbnail");
    EXPECT_EQ(entry.text(), QString());
    EXPECT_EQ(uploads.lines(), QStringList());
}

// A bitmap encoded from its file as it is read: a failure at any step of writing the picture
// is shown and leaves nothing, neither the picture nor its temporary file.
TEST_F(PictureImportTest, FailedWriteOfABitmapReadFromItsFileLeavesNothing) {
    using Step = test::FaultyFileOps::Step;
    const QByteArray bmp = test::makeBmp(test::everyPixelDiffers(300, 700), {});
    entry.setText(QString());
    for (const Step step :
         {Step::Create, Step::Write, Step::DataSync, Step::RenameNew, Step::FolderSync}) {
        SCOPED_TRACE(test::FaultyFileOps::name(step));
        test::FaultyFileOps faulty;
        faulty.failAt(step, 1, step == Step::Write ? ENOSPC : EIO);
        pictures.setFileOps(&faulty);
        ui.messages.clear();
        choose(QStringLiteral("photo.bmp"), bmp);
        pictures.cmdImage();
        EXPECT_EQ(ui.messageTexts(), QStringList({"Failed to save the picture to the file: '" +
                                                  blogFile("20261217_1.jpg") + "'"}));
        EXPECT_EQ(blogFiles(), QStringList());
        EXPECT_EQ(entry.text(), QString());
        EXPECT_EQ(uploads.lines(), QStringList());
    }
}

// A file's header can declare any size in a few bytes. Such a picture is refused from its
// header, before the decoder allocates for it, with the reason, naming the chosen file; it
// leaves nothing in the blog folder, on the upload list or in the entry.
TEST_F(PictureImportTest, PicturesDeclaringSizesTheyCannotHaveAreRefusedFromTheHeader) {
    QImage wide(70000, 2, QImage::Format_RGB32);
    wide.fill(Qt::green);
    QByteArray gifHead("GIF89a");
    const auto le16 = [](QByteArray& b, int v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    // A 33-byte GIF file declaring 31560 x 8453, named as a PNG.
    QByteArray gif33 = gifHead;
    le16(gif33, 31560);
    le16(gif33, 8453);
    gif33.append(3, '\0').append(',');
    for (int v : {0, 0, 31560, 8453})
        le16(gif33, v);
    gif33.append('\0').append('\x08').append('\x06').append(6, '\x55').append('\0').append(';');
    ASSERT_EQ(gif33.size(), 33);
    // 2000 x 2000 fits in memory, but not in 33 bytes of GIF.
    QByteArray gifShort = gif33;
    for (int at : {6, 8, 18, 20})
        gifShort[at] = char(2000 & 0xff), gifShort[at + 1] = char(2000 >> 8);
    const QByteArray pngNoPixels = test::pngHead(0, 0) + QByteArray("\0\0\0\0IEND\xae\x42\x60\x82");
    const QByteArray pngNoHeight = test::encode(test::redOverBlue(8, 8), "PNG");
    QByteArray zeroHigh = pngNoHeight;
    zeroHigh.replace(20, 4, QByteArray(4, '\0'));

    const QString tooLarge = QStringLiteral("The picture is too large to publish: ");
    struct Case {
        const char* leaf;
        QByteArray bytes;
        QString reason;
    };
    const Case cases[] = {
        {"gif-named.png", gif33,
         "The picture is too large to open: 31560 \u00d7 8453 pixels need 1018 MiB, at most "
         "512 MiB."},
        {"short.dib", gifShort,
         "The file ends long before the picture does: 33 bytes cannot hold the 2000 \u00d7 "
         "2000 pixels it declares."},
        {"empty.png", pngNoPixels,
         "The picture has no pixels: its file declares 0 \u00d7 0 pixels."},
        {"flat.png", zeroHigh, "The picture has no pixels: its file declares 8 \u00d7 0 pixels."},
        {"head-only.png", test::pngHead(40, 30000),
         "The file ends long before the picture does: 24 bytes cannot hold the 40 \u00d7 "
         "30000 pixels it declares."},
        {"wide.png", test::encode(wide, "PNG"),
         tooLarge + "70000 \u00d7 2 pixels, at most 65500 on a side."},
        // Bitmaps the encoder reads as they lie in the file, wider or higher than a JPEG:
        // refused before a row is read, never written with another height in its header.
        {"panorama.bmp", test::makeBmp(test::redOverBlue(70000, 2), {}),
         tooLarge + "70000 \u00d7 2 pixels, at most 65500 on a side."},
        {"tower.bmp", test::makeBmp(test::redOverBlue(2, 65501), {}),
         tooLarge + "2 \u00d7 65501 pixels, at most 65500 on a side."},
        // Read by the image readers: 16 x 8,388,616 in 94 bytes.
        {"declared.bmp",
         QByteArray::fromHex("424d5e000000000000003e0000002800000010000000080080000100010000"
                             "00000020000000c40e0000c40e00000200000002000000ffffff0000000000"
                             "ffeb0000bb561119ffbd7a00ef6b7600fbb60000bf6d0000eedb0000ffb685"
                             "ca"),
         tooLarge + "16 \u00d7 8388616 pixels, at most 65500 on a side."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaf);
        ui.messages.clear();
        const QString path = choose(QLatin1String(c.leaf), c.bytes);
        pictures.cmdImage();
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Import Error"));
        EXPECT_EQ(ui.messages[0].text,
                  "The picture file could not be imported.\n\n'" + path + "': " + c.reason);
        EXPECT_EQ(blogFiles(), QStringList());
        EXPECT_EQ(uploads.lines(), QStringList());
        EXPECT_EQ(entry.text(), QStringLiteral("Before  after"));
    }
    EXPECT_TRUE(ui.prompts.isEmpty());

    // From the clipboard too: said as it is, with no file named that was never written.
    ui.messages.clear();
    ui.clipboard = wide;
    pictures.cmdClipImg();
    EXPECT_EQ(ui.messageTexts(),
              QStringList({"The picture from the clipboard could not be imported.\n\n" + tooLarge +
                           "70000 \u00d7 2 pixels, at most 65500 on a side."}));
    EXPECT_EQ(blogFiles(), QStringList());
}

// The 33-byte GIF once took 1.85 GB. Refused from its header, it takes next to nothing, as
// does a PNG of 0 x 0: the imports run in a child whose address space grows by 100 MiB at
// most.
TEST_F(PictureImportTest, AFileDeclaringAHugePictureIsRefusedInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
    QByteArray gif("GIF89a\x48\x7b\x05\x21\0\0\0,\0\0\0\0\x48\x7b\x05\x21\0\x08\x06"
                   "UUUUUU\0;",
                   33);
    const QString path = choose(QStringLiteral("gif-named.png"), gif);
    const QString empty = choose(QStringLiteral("empty.png"), test::pngHead(0, 0));
    ui.fileAnswers.clear();
    pictures.applyPicSize(0);
    // Whatever the first import loads (the image plugins) is loaded before the limit is set.
    choose(QStringLiteral("warm.dib"), test::makeGif(40, 30));
    pictures.cmdImage();
    ASSERT_TRUE(ui.messages.isEmpty());
    const QStringList before = blogFiles();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        long pages = 0;
        if (!statm || std::fscanf(statm, "%ld", &pages) != 1)
            std::_Exit(2);
        std::fclose(statm);
        const rlim_t limit = rlim_t(pages * ::sysconf(_SC_PAGESIZE) + (100L << 20));
        const struct rlimit r = {limit, limit};
        if (::setrlimit(RLIMIT_AS, &r) != 0)
            std::_Exit(2);
        ui.fileAnswers.push_back(path);
        ui.fileAnswers.push_back(empty);
        pictures.cmdImage();
        pictures.cmdImage();
        std::_Exit(ui.messages.size() == 2 &&
                           ui.messages[0].text.contains("The picture is too large to open") &&
                           ui.messages[1].text.contains("The picture has no pixels") &&
                           blogFiles() == before
                       ? 0
                       : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

// A bitmap that becomes shorter while it is read (another program writing it) is told as a
// bitmap whose pixels end early; nothing of it is written.
TEST_F(PictureImportTest, BitmapCutShortWhileReadIsShownAndLeavesNothing) {
    // The whole file is 54 + 700 * 900 = 630054 bytes and passes any check made when it is opened;
    // it only becomes too short later.
    const QString path =
        choose(QStringLiteral("photo.bmp"), test::makeBmp(test::everyPixelDiffers(300, 700), {}));
    test::FaultyFileOps cutting;
    cutting.after = [&](test::FaultyFileOps::Step step, int) {
        // The picture's file is made before its first row is read.
        if (step == test::FaultyFileOps::Step::Create) {
            // 300 * 3 * 350 leaves 315000 bytes: the 54 of the headers and 349 whole rows of 900
            // bytes. Reading therefore starts well and fails about halfway.
            EXPECT_EQ(::truncate(QFile::encodeName(path).constData(), 300 * 3 * 350), 0);
        }
    };
    pictures.setFileOps(&cutting);
    pictures.cmdImage();
    ASSERT_EQ(ui.messages.size(), 1);
    // The trouble lies in the source, so the text is that of a failed import and not the one for a
    // picture that could not be saved.
    EXPECT_EQ(ui.messages[0].text, "The picture file could not be imported.\n\n'" + path +
                                       "': The bitmap's pixels end before its last row.");
    EXPECT_EQ(blogFiles(), QStringList());
    EXPECT_EQ(entry.text(), QStringLiteral("Before  after"));
    EXPECT_EQ(uploads.lines(), QStringList());
}

// A name in use is never written to, and never through: a dangling link named like the
// next picture would otherwise put the picture wherever it points.
TEST_F(PictureImportTest, NamesInUseAreNeverWrittenThrough) {
    // This file is never made, so a link to it dangles: an existence check that follows links
    // would call the name free.
    const QString outside = sourceDir.filePath(QStringLiteral("outside.jpg"));
    // A link to a file that does exist; its content must survive the import.
    const QString kept = test::writeFile(sourceDir.filePath(QStringLiteral("kept.png")), "mine");
    const QByteArray bmp = test::encode(test::redOverBlue(40, 30), "BMP");
    const QByteArray png = test::encode(test::redOverBlue(40, 30), "PNG");
    struct Case {
        const char* what;
        const char* taken; // in the blog folder; a link to `target`, or a folder
        QString target;
        const char* leaf;
        QByteArray bytes;
        const char* written;
    };
    // Each taken name is the one the import would use next, given the cases before it. A taken
    // thumbnail name blocks the whole number: with 3t in use the picture goes to 4. The PNG case
    // has its own count and starts at 1.
    const Case cases[] = {
        {"dangling link", "20261217_1.jpg", outside, "a.bmp", bmp, "20261217_2.jpg"},
        {"dangling thumbnail link", "20261217_3t.jpg", outside, "b.bmp", bmp, "20261217_4.jpg"},
        {"folder", "20261217_5.jpg", QString(), "c.bmp", bmp, "20261217_6.jpg"},
        {"link to a file", "20261217_1.png", kept, "d.png", png, "20261217_2.png"},
    };
    for (const Case& c : cases) {
        const QString taken = blogFile(QLatin1String(c.taken));
        // An empty target asks for a folder under the name instead of a link.
        if (c.target.isEmpty())
            ASSERT_TRUE(QDir().mkdir(taken));
        else
            ASSERT_TRUE(QFile::link(c.target, taken));
        choose(QLatin1String(c.leaf), c.bytes);
        pictures.cmdImage();
        EXPECT_TRUE(ui.messages.isEmpty()) << c.what;
        EXPECT_EQ(QImage(blogFile(QLatin1String(c.written))).size(), QSize(40, 30)) << c.what;
    }
    // Had anything been written through one of the dangling links, this file would now exist.
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_EQ(readFile(kept), "mine");

    // A link made after the name was chosen, while the picture is written: the picture is
    // refused there and said so; nothing goes through the link.
    test::FaultyFileOps racing;
    const QString next = blogFile(QStringLiteral("20261217_7.jpg"));
    // The hook runs after the picture's file was created, when the name has been chosen and found
    // free. The symlink check keeps it from making the link twice if a second file is created.
    racing.after = [&](test::FaultyFileOps::Step step, int) {
        if (step == test::FaultyFileOps::Step::Create && !QFileInfo(next).isSymLink())
            QFile::link(outside, next);
    };
    pictures.setFileOps(&racing);
    ui.clipboard = test::redOverBlue(20, 20);
    pictures.cmdClipImg();
    ASSERT_FALSE(ui.messages.isEmpty());
    // The import must not replace the link or move on to another number; it reports the name it
    // had chosen.
    EXPECT_EQ(ui.messages[0].text, "Failed to save the picture to the file: '" + next + "'");
    EXPECT_FALSE(QFileInfo::exists(outside));
}

// A blog folder that can be listed but not searched tells nothing of its names: the import
// fails with the folder's reason, rather than taking every name for used and looking on for
// ever. Root searches every folder, so the search runs in a child that is an ordinary user.
TEST_F(PictureImportTest, AFolderThatCannotBeSearchedFailsTheNameNotTheWait) {
    const QByteArray blog = QFile::encodeName(values.blog);
    const uid_t nobody = 65534;
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(blog.constData(), nobody, nobody), 0);
    }
    ASSERT_EQ(::chmod(blog.constData(), 0600), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            std::_Exit(2);
        ::alarm(20); // the old fault looked for ever
        try {
            pictures.nextJPEG(QStringLiteral("jpg"));
            std::_Exit(3);
        } catch (const FileError& e) {
            std::_Exit(e.file() == blogFile(QStringLiteral("20261217_1.jpg")) &&
                               e.reason() == qt_error_string(EACCES)
                           ? 0
                           : 4);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(blog.constData(), 0700);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Memory for the full picture but not for its copy on white, nor for the thumbnail: the
// import says so and leaves nothing, at whatever point the memory runs out. Each limit is
// tried in a child; the address sanitizer reserves more than any of them.
TEST_F(PictureImportTest, RunningOutOfMemoryPartWayIsShownNotACrash) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
    const QString path = choose(QStringLiteral("scan.bmp"), test::makeRle8Bmp(10000, 10000));
    ui.fileAnswers.clear();
    const auto mapped = [] {
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        long pages = 0;
        if (statm) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        return pages * ::sysconf(_SC_PAGESIZE);
    };
    for (const long extra : {400L, 500L, 600L, 700L}) {
        SCOPED_TRACE(extra);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ui.fileAnswers.push_back(path);
            const rlim_t limit = rlim_t(mapped() + extra * (1L << 20));
            const struct rlimit r = {limit, limit};
            if (::setrlimit(RLIMIT_AS, &r) != 0)
                std::_Exit(2);
            pictures.cmdImage();
            const bool imported = entry.text() != QLatin1String("Before  after");
            std::_Exit(
                imported == ui.messages.isEmpty() && (imported || blogFiles().isEmpty()) ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
#endif
}

TEST_F(PictureImportTest, SizeList) {
    EXPECT_EQ(PictureImport::presetTexts(), QStringList({"Small", "Medium", "Large", "Small (4:3)",
                                                         "Medium (4:3)", "Large (4:3)", "Actual"}));
    // Applying a size leaves the focus where it is, while setting one moves it to the entry; the
    // focus counts below tell the two apart.
    pictures.applyPicSize(5);
    EXPECT_EQ(pictures.picSizeIndex(), 5);
    EXPECT_EQ(pictures.thumbFrame(), QSize(888, 666));
    EXPECT_EQ(entry.focusCount, 0);
    pictures.setPicSize(1);
    EXPECT_EQ(entry.focusCount, 1);
    EXPECT_EQ(pictures.picw(), 444);
    EXPECT_EQ(pictures.pich(), 333);
    // An index outside the list falls back to the first preset, frame included, rather than
    // keeping the size chosen before.
    pictures.applyPicSize(42); // a saved index out of range
    EXPECT_EQ(pictures.picSizeIndex(), 0);
    EXPECT_EQ(pictures.thumbFrame(), QSize(148, 111));
}

} // namespace
} // namespace inkwick
