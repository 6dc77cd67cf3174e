// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/MetadataFilter.h"

#include "PictureFixtures.h"
#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/UploadList.h"
#include "pictures/PictureImport.h"
#include "testsupport/MemoryEntryBox.h"
#include "testsupport/ScriptedUi.h"

#include <gtest/gtest.h>

#include <tarrow/Tarrow.h>

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace inkwick {
namespace {

using test::readFile;
using test::writeFile;

// What exiftool finds in a file, each tag under its group ("GPS:GPSLatitude"), values as
// numbers where they are.
QJsonObject exiftool(const QString& file) {
    QProcess tool;
    tool.start(QStringLiteral("exiftool"), {"-j", "-G1", "-a", "-n", "-b", file});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(tool.readAllStandardOutput()).array().at(0).toObject();
}

// Runs exiftool to write tags into a file; false when it failed.
bool exiftoolWrite(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("exiftool"),
               QStringList{"-q", "-q", "-overwrite_original", "-n"} + arguments);
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

// The groups and tags that say who took a picture, where, when and with what.
QStringList identifyingTags(const QJsonObject& tags) {
    QStringList found;
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        const QString& key = it.key();
        const QString group = key.section(QLatin1Char(':'), 0, 0);
        const QString tag = key.section(QLatin1Char(':'), 1);
        if (group == "GPS" || group.startsWith("XMP") || group == "IPTC" || group == "IFD1" ||
            group == "Photoshop" || group.startsWith("MakerNote") || group == "PNG-tEXt" ||
            group == "PNG-zTXt" || group == "PNG-iTXt" || tag == "SerialNumber" ||
            tag == "OwnerName" || tag == "Artist" || tag == "ThumbnailImage" || tag == "Comment" ||
            tag == "DateTimeOriginal" || tag == "ModifyDate" || tag == "Make" || tag == "Model" ||
            tag == "Author" || tag == "Copyright")
            found << key;
    }
    return found;
}

bool hasGroup(const QJsonObject& tags, const QString& prefix) {
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().startsWith(prefix))
            return true;
    return false;
}

QImage decoded(const QString& file) {
    QImageReader reader(file);
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return ~crc;
}

QByteArray be32(quint32 v) {
    QByteArray b;
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((v >> shift) & 0xff));
    return b;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
}

// A PNG file with the chunks put in after its header chunk.
QByteArray pngWith(const QImage& picture, const QByteArray& chunks) {
    const QByteArray png = test::encode(picture, "PNG");
    return png.left(33) + chunks + png.mid(33);
}

// A TIFF structure holding an artist's name, as eXIf chunks and EXIF segments hold it.
QByteArray tiffWithArtist(const QByteArray& name) {
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01\x01\x3b\0\x02", 6) + be32(quint32(name.size() + 1)) + be32(26) +
            be32(0) + name + '\0';
    return tiff;
}

class MetadataFilterTest : public ::testing::Test {
public:
    MetadataFilterTest() {
        values.blog = blogDir.path();
        session.shortdate = QStringLiteral("20261217");
        pictures.setStatusLine([this](const QString& text) { status << text; });
    }

    QString import(const QString& leaf, const QByteArray& bytes) {
        const QString source = writeFile(sourceDir.filePath(leaf), bytes);
        ui.fileAnswers.push_back(source);
        pictures.cmdImage();
        return source;
    }
    QString blogFile(const QString& leaf) const { return values.blogFile(leaf); }

    QTemporaryDir blogDir, sourceDir;
    PublicValues values;
    SessionValues session;
    UploadList uploads;
    test::MemoryEntryBox entry;
    test::ScriptedUi ui;
    tarrow::Tarrow tarrow;
    PictureImport pictures{values, session, uploads, entry, ui, tarrow};
    QStringList status;
};

// A photo as a phone or camera writes it, and a PNG as editors write them: after import no
// tool finds who, where, when or with what; what shows the picture stays, its pixels
// exactly as they were. With the box ticked the copy is the file itself.
TEST_F(MetadataFilterTest, CopiedPicturesLoseWhatIdentifiesPeopleAndPlaces) {
    const QString icc =
        writeFile(sourceDir.filePath("srgb.icc"), QColorSpace(QColorSpace::SRgb).iccProfile());
    const QString thumb = writeFile(sourceDir.filePath("thumb.jpg"),
                                    test::encode(test::redOverBlue(160, 120), "JPG"));
    const QString photo = writeFile(sourceDir.filePath("camera.jpg"),
                                    test::encode(test::everyPixelDiffers(640, 480), "JPG"));
    ASSERT_TRUE(exiftoolWrite(
        {"-Orientation=6", "-GPSLatitude=48.8584", "-GPSLatitudeRef=N", "-GPSLongitude=2.2945",
         "-GPSLongitudeRef=E", "-SerialNumber=CAM-4471902", "-OwnerName=Jane Writer",
         "-Artist=Jane Writer", "-Make=Cameraco", "-Model=Snap 9",
         "-DateTimeOriginal=2026:12:17 10:00:00", "-XMP-dc:Creator=Jane Writer",
         "-IPTC:By-line=Jane Writer", "-IPTC:City=Paris", "-Comment=taken at home",
         "-ThumbnailImage<=" + thumb, "-ICC_Profile<=" + icc, photo}))
        << "exiftool could not write the fixture";
    const QJsonObject original = exiftool(photo);
    ASSERT_EQ(original.value("IFD0:Orientation").toInt(), 6);
    ASSERT_GE(identifyingTags(original).size(), 10)
        << identifyingTags(original).join(' ').toStdString();
    ASSERT_TRUE(hasGroup(original, "ICC"));

    const QByteArray png = pngWith(
        test::everyPixelDiffers(50, 40),
        pngChunk("gAMA", be32(45455)) + pngChunk("tEXt", "Author\0Jane Writer") +
            pngChunk("zTXt", QByteArray("Comment\0\0", 9) + qCompress("taken in Paris").mid(4)) +
            pngChunk("iTXt", QByteArray("Copyright\0\0\0\0\0", 14) + "Jane Writer") +
            pngChunk("tIME", QByteArray("\x07\xea\x0c\x11\x0a\0\0", 7)) +
            pngChunk("eXIf", tiffWithArtist("Jane Writer")) + pngChunk("prVt", "maker's own"));
    const QString pngFile = writeFile(sourceDir.filePath("chart.png"), png);
    ASSERT_GE(identifyingTags(exiftool(pngFile)).size(), 2);

    struct Case {
        const char* what;
        QString source;
        const char* copy;
        int orientation; // 0: none expected
        bool icc;
    };
    const Case cases[] = {
        {"camera JPEG", photo, "20261217_1.jpg", 6, true},
        {"PNG with text, time and EXIF", pngFile, "20261217_1.png", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        status.clear();
        ui.fileAnswers.push_back(c.source);
        pictures.cmdImage();
        ASSERT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join(' ').toStdString();
        const QString copy = blogFile(c.copy);
        const QJsonObject tags = exiftool(copy);
        ASSERT_FALSE(tags.isEmpty());
        EXPECT_EQ(identifyingTags(tags), QStringList());
        const QByteArray bytes = readFile(copy);
        for (const char* text : {"Jane", "CAM-4471902", "Paris", "Cameraco", "maker's own"})
            EXPECT_FALSE(bytes.contains(text)) << text;
        if (c.orientation) {
            EXPECT_EQ(tags.value("IFD0:Orientation").toInt(), c.orientation);
        }
        EXPECT_EQ(hasGroup(tags, "ICC"), c.icc);
        EXPECT_EQ(decoded(copy), decoded(c.source));
        EXPECT_EQ(status,
                  QStringList({"Camera and location details were removed from " + QString(c.copy) +
                               "; Options, \"Keep camera and location details in "
                               "pictures\" keeps them."}));
    }
    EXPECT_TRUE(readFile(blogFile("20261217_1.png")).contains("gAMA"));
    // The thumbnail is drawn upright, as the browser shows the picture: 480 wide, 640 high.
    EXPECT_EQ(QImage(blogFile("20261217_1t.jpg")).size(), QSize(83, 111));

    // Kept when the person says so: the copies are the files themselves, and nothing is said.
    values.keepPictureDetails = true;
    status.clear();
    for (const Case& c : cases) {
        ui.fileAnswers.push_back(c.source);
        pictures.cmdImage();
        const QString copy = blogFile(QString(c.copy).replace("_1", "_2"));
        EXPECT_EQ(readFile(copy), readFile(c.source)) << c.what;
    }
    EXPECT_TRUE(status.isEmpty());
}

// A JPEG file whose segments cannot be followed, or a PNG whose chunks run past its end,
// might hide anything; it is refused rather than published as it is. A file with nothing
// to take out is copied as it is and nothing is said.
TEST_F(MetadataFilterTest, FilesThatCannotBeFollowedAreRefusedPlainOnesCopied) {
    const QByteArray jpeg = test::encode(test::redOverBlue(40, 30), "JPG");
    const QByteArray png = test::encode(test::redOverBlue(40, 30), "PNG");
    // Bytes between two segments: the decoder steps over them, but what they hide is unknown.
    const QByteArray junk = jpeg.left(20) + "hidden" + jpeg.mid(20);
    struct Case {
        const char* leaf;
        QByteArray bytes;
        QString reason;
    };
    const Case refused[] = {
        {"junk.jpg", junk, "The JPEG file is damaged: its segments cannot be followed."},
        {"cut.png", png.left(png.size() - 20), "The PNG file is damaged: it ends inside a chunk."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.leaf);
        ui.messages.clear();
        const QString path = import(QLatin1String(c.leaf), c.bytes);
        EXPECT_EQ(ui.messageTexts(), QStringList({"The picture file could not be imported.\n\n'" +
                                                  path + "': " + c.reason}))
            << ui.messageTexts().join(' ').toStdString();
        EXPECT_EQ(QDir(values.blog).entryList(QDir::Files), QStringList());
        EXPECT_EQ(uploads.lines(), QStringList());
    }
    ui.messages.clear();
    import("plain.jpg", jpeg);
    import("plain.png", png);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(readFile(blogFile("20261217_1.jpg")), jpeg);
    EXPECT_EQ(readFile(blogFile("20261217_1.png")), png);
    EXPECT_TRUE(status.isEmpty());
}

// The filter on its own, over what files hold besides a camera's tags.
TEST(MetadataFilter, KeepsThePictureAndTakesOutTheRest) {
    const QByteArray jpeg = test::encode(test::everyPixelDiffers(48, 32), "JPG");
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8\xFF\xE0\x00\x10JFIF"));
    const auto decode = [](const QByteArray& bytes) {
        return QImage::fromData(bytes, "JPEG").convertToFormat(QImage::Format_RGB32);
    };
    // A JFIF header with a 2 x 1 thumbnail of its own.
    QByteArray jfifThumb = jpeg;
    jfifThumb.replace(2, 18,
                      QByteArray("\xFF\xE0\x00\x16", 4) + jpeg.mid(6, 12) + "\x02\x01" +
                          QByteArray("\xff\0\0\0\xff\0", 6));
    const QByteArray exifLittle = QByteArray("Exif\0\0II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0"
                                             "\x01\0\0\0\x08\0\0\0\0\0\0\0",
                                             32);
    const auto app1 = [](const QByteArray& payload) {
        const int length = int(payload.size()) + 2;
        return QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xff) + payload;
    };
    struct Case {
        const char* what;
        QByteArray in;
        bool removed;
        QByteArray out; // empty: the same as in
    };
    const Case cases[] = {
        {"a plain JPEG stays as it is", jpeg, false, {}},
        {"data behind the end goes", jpeg + "second picture", true, jpeg},
        {"cut short in its data: kept as far as it goes", jpeg.left(jpeg.size() - 40), false, {}},
        {"a comment goes", jpeg.left(20) + QByteArray("\xFF\xFE\x00\x06home", 8) + jpeg.mid(20),
         true, jpeg},
        {"the JFIF thumbnail goes", jfifThumb, true, jpeg},
        {"the orientation alone stays, little-endian",
         jpeg.left(20) + app1(exifLittle) + jpeg.mid(20),
         false,
         {}},
        {"EXIF whose directory points outside goes",
         jpeg.left(20) + app1(QByteArray("Exif\0\0II\x2a\0\xff\xff\0\0", 14)) + jpeg.mid(20), true,
         jpeg},
        {"makers' segments go",
         jpeg.left(20) + QByteArray("\xFF\xEB\x00\x06JUMB\xFF\xE2\x00\x06MPF\0", 16) + jpeg.mid(20),
         true, jpeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MetadataFilter::Result result = MetadataFilter::jpeg(c.in);
        EXPECT_TRUE(result.fault.isEmpty()) << result.fault.toStdString();
        EXPECT_EQ(result.removed, c.removed);
        EXPECT_EQ(result.bytes, c.out.isEmpty() ? c.in : c.out);
        if (!result.bytes.isEmpty()) {
            EXPECT_EQ(decode(result.bytes), decode(c.in));
        }
        // What is left has nothing more to take out.
        const MetadataFilter::Result again = MetadataFilter::jpeg(result.bytes);
        EXPECT_FALSE(again.removed);
        EXPECT_EQ(again.bytes, result.bytes);
    }

    // Orientation in either byte order; anything else is no orientation.
    EXPECT_EQ(MetadataFilter::exifOrientation(exifLittle), 8);
    QByteArray exifBig("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x03\0\0", 28);
    EXPECT_EQ(MetadataFilter::exifOrientation(exifBig), 3);
    exifBig[23] = '\x09';
    EXPECT_EQ(MetadataFilter::exifOrientation(exifBig), 0);
    EXPECT_EQ(MetadataFilter::exifOrientation(exifBig.left(20)), 0);
    EXPECT_EQ(MetadataFilter::exifOrientation("Exif\0\0XX"), 0);
}

} // namespace
} // namespace inkwick
