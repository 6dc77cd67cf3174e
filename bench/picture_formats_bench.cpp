// SPDX-License-Identifier: GPL-3.0-or-later
// Today's photos: a 12 megapixel HEIC photo imported as a JPEG (the preset "Actual", so the
// picture alone is written), beside libheif's own heif-convert writing the same JPEG from the
// same file, as a process started for it; and the camera details taken out of a 10 MB JPEG
// photo that carries EXIF with a thumbnail, XMP and a comment.
#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/UploadList.h"
#include "pictures/MetadataFilter.h"
#include "pictures/PictureImport.h"
#include "testsupport/MemoryEntryBox.h"
#include "testsupport/ScriptedUi.h"

#include <benchmark/benchmark.h>
#include <tarrow/Tarrow.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>

namespace {

using namespace inkwick;

// Smooth light with fine noise, as a phone's photo has.
QImage makePhoto(int w, int h, int noise) {
    // The seed is fixed, so each run of the program encodes and decodes the same pixels.
    QImage photo(w, h, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double light = 0.5 + 0.5 * std::sin(x * 0.002 + y * 0.0013);
            // With noise 6, bounded(13) gives 0 to 12, and n runs from -6 to 6. The same n goes to
            // all three channels, so the noise changes brightness more than colour.
            const int n = int(random.bounded(2 * noise + 1)) - noise;
            // With the strongest noise used here, 40, the channels stay between 10 and 250; the
            // bounds matter if a caller asks for much more.
            row[x] = qRgb(qBound(0, int(50 + 150 * light) + n, 255),
                          qBound(0, int(80 + 120 * double(y) / h) + n, 255),
                          qBound(0, int(210 - 90 * light) + n, 255));
        }
    }
    return photo;
}

// A JPEG segment: 0xFF, the marker, a two-byte length with the high byte first, then the payload.
// The length counts its own two bytes, so the 13 bytes of "taken at home" give 15, stored as 00
// 0F. A payload can be at most 65,533 bytes, or the length no longer fits.
QByteArray segment(char marker, const QByteArray& payload) {
    const int length = int(payload.size()) + 2;
    return QByteArray("\xFF", 1) + marker + char(length >> 8) + char(length & 0xff) + payload;
}

// Makes the source files once for all the benchmarks here. The folder must stay declared before
// the paths, which are initialised from it, and it is deleted with its contents when the fixture
// is destroyed.
struct Fixture {
    QTemporaryDir dir;
    QString heic = dir.filePath(QStringLiteral("IMG_0001.heic"));
    QString converted = dir.filePath(QStringLiteral("converted.jpg"));
    QByteArray camera; // a 10 MB JPEG with a camera's details
    bool heicMade = false;

    Fixture() {
        const QString png = dir.filePath(QStringLiteral("photo.png"));
        makePhoto(4000, 3000, 6).save(png, "PNG");
        QProcess encoder;
        encoder.start(QStringLiteral("heif-enc"), {"-q", "90", "-o", heic, png});
        // False as well when heif-enc can't be started or takes longer than five minutes. The two
        // HEIC benchmarks then skip themselves, while the JPEG one can still run.
        heicMade = encoder.waitForFinished(300000) && encoder.exitCode() == 0;

        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(97);
        // Strong noise and quality 97 compress badly, which is what brings the file to its size.
        writer.write(makePhoto(4000, 3100, 40));
        // The length is given because the data contains zero bytes; without it the array would end
        // at the first one.
        const QByteArray exif =
            QByteArray("Exif\0\0II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0",
                       32) +
            QByteArray(60000, 'T'); // where a thumbnail would be
        const QByteArray xmp =
            QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + QByteArray(20000, 'x');
        // The first 20 bytes are the start marker (2) and the JFIF segment the encoder writes
        // first (18), so the new segments go in between two segments and the picture data stays
        // whole. They add 60,036, 20,033 and 17 bytes.
        camera = jpeg.left(20) + segment('\xE1', exif) + segment('\xE1', xmp) +
                 segment('\xFE', "taken at home") + jpeg.mid(20);
    }
};

// Built on the first call, which each benchmark makes before its timed loop, so making the photos
// is not measured.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void ImportHeicPhoto(benchmark::State& state) {
    if (!fixture().heicMade) {
        state.SkipWithError("heif-enc could not make the photo");
        return;
    }
    QTemporaryDir blog;
    PublicValues values;
    values.blog = blog.path();
    SessionValues session;
    session.shortdate = QStringLiteral("20261217");
    UploadList uploads;
    test::MemoryEntryBox entry;
    test::ScriptedUi ui;
    tarrow::Tarrow tarrow;
    PictureImport pictures(values, session, uploads, entry, ui, tarrow);
    pictures.applyPicSize(6); // "Actual": the picture alone
    for (auto _ : state) {
        state.PauseTiming();
        // Each import starts from an empty folder, so files from earlier iterations can't affect
        // it. The folder is made again under the same path, which values.blog still names.
        QDir(blog.path()).removeRecursively();
        QDir().mkpath(blog.path());
        // One caption and one file for each import, queued before the clock starts again.
        ui.promptAnswers.push_back(QStringLiteral("A caption"));
        ui.fileAnswers.push_back(fixture().heic);
        state.ResumeTiming();
        pictures.cmdImage();
    }
    // Messages from any of the iterations are still here after the loop, and their text becomes
    // the benchmark's error.
    if (!ui.messages.isEmpty())
        state.SkipWithError(qPrintable(ui.messageTexts().join(QLatin1Char(' '))));
}
BENCHMARK(ImportHeicPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

void HeifConvertAlone(benchmark::State& state) {
    if (!fixture().heicMade) {
        state.SkipWithError("heif-enc could not make the photo");
        return;
    }
    for (auto _ : state) {
        QProcess convert;
        convert.start(QStringLiteral("heif-convert"),
                      {"-q", "90", fixture().heic, fixture().converted});
        if (!convert.waitForFinished(60000) || convert.exitCode() != 0) {
            state.SkipWithError("heif-convert failed");
            return;
        }
    }
}
// The conversion runs in a child process, so this process's own CPU time would show almost nothing
// of it; real time does.
BENCHMARK(HeifConvertAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void StripCameraDetails(benchmark::State& state) {
    const QByteArray& camera = fixture().camera;
    for (auto _ : state) {
        MetadataFilter::Result result = MetadataFilter::jpeg(camera);
        benchmark::DoNotOptimize(result.bytes.data());
        // Checked in each iteration: if nothing was removed, the time would not be that of taking
        // the details out.
        if (!result.removed) {
            state.SkipWithError("nothing was taken out");
            return;
        }
    }
    state.counters["file_MB"] = double(camera.size()) / 1e6;
}
BENCHMARK(StripCameraDetails)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
