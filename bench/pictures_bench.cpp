// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a 6000 x 4000 photo: the JPEG file (copied unchanged, thumbnail from a reduced
// decode) with the "Small" and "Large" presets, and the same picture as a bitmap from the
// clipboard and from a BMP file (written as a full JPEG plus a "Small" thumbnail; the file's
// rows go to the encoder as they lie). Beside the BMP file: the same file read by the image
// readers as before, and the limit, the same pixels encoded by libjpeg-turbo alone into
// memory, with the settings of the import (checked: it decodes to the import's pixels); each
// with the peak memory it takes (peak_MiB, over what the process held before; the picture
// buffer is buffer_MiB).
#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/UploadList.h"
#include "pictures/LoadedPicture.h"
#include "pictures/PictureBuffer.h"
#include "pictures/PictureImport.h"
#include "testsupport/MemoryEntryBox.h"
#include "testsupport/ScriptedUi.h"

#include <benchmark/benchmark.h>
#include <tarrow/Tarrow.h>

#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

namespace {

using namespace inkwick;

// Something like a photo: smooth gradients, shapes with soft edges and sensor noise, so
// the encoder and decoder have real detail to work on.
QImage makePhoto() {
    QImage photo(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const double sky = 0.5 + 0.5 * std::sin(x * 0.0011 + y * 0.0007);
            row[x] = qRgb(int(60 + 120 * sky), int(90 + 100 * (double(y) / photo.height())),
                          int(200 - 80 * sky));
        }
    }
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    QRandomGenerator random(42);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(
            QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256), 160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(random.bounded(6000), random.bounded(4000), 40 + random.bounded(600),
                            40 + random.bounded(600));
    }
    painter.end();
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int n = int(random.bounded(17)) - 8;
            const QRgb p = row[x];
            row[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255),
                          qBound(0, qBlue(p) + n, 255));
        }
    }
    return photo;
}

struct Fixture {
    QTemporaryDir sources;
    QTemporaryDir blog;
    QImage photo = makePhoto();
    QString jpegFile = sources.filePath(QStringLiteral("photo.jpg"));
    QString bmpFile = sources.filePath(QStringLiteral("photo.bmp"));

    Fixture() {
        QImageWriter jpeg(jpegFile, "jpeg");
        jpeg.setQuality(90);
        jpeg.write(photo);
        photo.save(bmpFile, "BMP");
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// A blog folder and the picture commands over it.
struct Importer {
    PublicValues values;
    SessionValues session;
    UploadList uploads;
    test::MemoryEntryBox entry;
    test::ScriptedUi ui;
    tarrow::Tarrow tarrow;
    PictureImport pictures{values, session, uploads, entry, ui, tarrow};

    explicit Importer(int preset) {
        values.blog = fixture().blog.path();
        session.shortdate = QStringLiteral("20261217");
        pictures.applyPicSize(preset);
    }
    // The blog folder emptied and an answer ready for the caption prompt.
    void prepare() {
        QDir blog(values.blog);
        for (const QString& leaf : blog.entryList(QDir::Files))
            blog.remove(leaf);
        entry.setText(QString());
        ui.promptAnswers.push_back(QStringLiteral("A caption"));
    }
    bool failed() const { return !ui.messages.isEmpty() || entry.text().isEmpty(); }
};

// One import per iteration into an emptied blog folder.
template <typename Command> void runImport(benchmark::State& state, int preset, Command command) {
    Importer importer(preset);
    for (auto _ : state) {
        state.PauseTiming();
        importer.prepare();
        state.ResumeTiming();
        command(importer.pictures, importer.ui);
    }
    if (importer.failed())
        state.SkipWithError("the import failed");
}

template <typename Command> void runOnce(Command command) {
    Importer importer(0);
    importer.prepare();
    command(importer.pictures, importer.ui);
}

void ImportJpegFile(benchmark::State& state) {
    runImport(state, int(state.range(0)), [](PictureImport& p, test::ScriptedUi& ui) {
        ui.fileAnswers.push_back(fixture().jpegFile);
        p.cmdImage();
    });
}
BENCHMARK(ImportJpegFile)
    ->Arg(0)
    ->Arg(2)
    ->ArgName("preset")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void ImportClipboardBitmap(benchmark::State& state) {
    runImport(state, 0, [](PictureImport& p, test::ScriptedUi& ui) {
        ui.clipboard = fixture().photo;
        p.cmdClipImg();
    });
}
BENCHMARK(ImportClipboardBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

// A field of /proc/self/status in KiB.
long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// The most memory `work` takes above what the process holds already, in MiB: measured once,
// in a child process of its own whose peak is first set back to what it holds.
template <typename Work> double peakMiB(Work work) {
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        // Memory freed by earlier runs goes back to the system first: reused, it would not
        // show in the peak.
        ::malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak back to the present size
        const long before = statusKiB("VmRSS:");
        work();
        const double mib = double(statusKiB("VmHWM:") - before) / 1024;
        (void)!::write(fds[1], &mib, sizeof mib);
        ::_exit(0);
    }
    ::close(fds[1]);
    double mib = -1;
    if (child < 0 || ::read(fds[0], &mib, sizeof mib) != sizeof mib)
        mib = -1;
    ::close(fds[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return mib;
}

void setMemoryCounters(benchmark::State& state, double peak) {
    const QImage& photo = fixture().photo;
    state.counters["peak_MiB"] = peak;
    state.counters["buffer_MiB"] =
        double(PictureBuffer::bytesPerScanLine(photo.width())) * photo.height() / (1024 * 1024);
}

// The file as it is imported now.
void importBmpFile(PictureImport& p, test::ScriptedUi& ui) {
    ui.fileAnswers.push_back(fixture().bmpFile);
    p.cmdImage();
}

void ImportBmpFile(benchmark::State& state) {
    const auto import = importBmpFile;
    runImport(state, 0, import);
    setMemoryCounters(state, peakMiB([&] { runOnce(import); }));
}
BENCHMARK(ImportBmpFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The file read by the image readers and imported from the bitmap they make, as all BMP
// files were before.
void ImportBmpFileThroughImageReaders(benchmark::State& state) {
    const auto import = [](PictureImport& p, test::ScriptedUi& ui) {
        ui.clipboard = LoadedPicture::fromFile(fixture().bmpFile).image();
        p.cmdClipImg();
        ui.clipboard = QImage();
    };
    runImport(state, 0, import);
    setMemoryCounters(state, peakMiB([&] { runOnce(import); }));
}
BENCHMARK(ImportBmpFileThroughImageReaders)->Unit(benchmark::kMillisecond)->UseRealTime();

// The limit: the same pixels, already in the buffer, encoded by libjpeg-turbo alone as the
// import encodes them; the bytes kept when asked for.
int encodeAlone(const PictureBuffer& dib, QByteArray* bytes = nullptr) {
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc =
        tjCompress2(handle, dib.pixels(), dib.Width(), dib.BytesPerScanLine(), dib.Height(),
                    TJPF_BGR, &out, &size, TJSAMP_420, 90, TJFLAG_BOTTOMUP);
    if (bytes)
        *bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(handle);
    return rc;
}

void EncodeWithLibjpegTurboAlone(benchmark::State& state) {
    PictureBuffer dib;
    dib.CreateFromPicture(fixture().photo);
    for (auto _ : state)
        if (encodeAlone(dib) != 0)
            state.SkipWithError("the encoder failed");
    setMemoryCounters(state, peakMiB([&] { encodeAlone(dib); }));

    // A fair limit: the same JPEG as the import writes for the file, pixel for pixel (the
    // import joins strips encoded side by side with restart markers; nothing else differs).
    QByteArray limit;
    encodeAlone(dib, &limit);
    Importer importer(0);
    importer.prepare();
    importBmpFile(importer.pictures, importer.ui);
    const QImage imported(QDir(importer.values.blog).filePath(QStringLiteral("20261217_1.jpg")));
    if (imported.isNull() || imported != QImage::fromData(limit, "JPG"))
        state.SkipWithError("the limit's JPEG is not the one the import writes");
}
BENCHMARK(EncodeWithLibjpegTurboAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reduced decode alone, for comparison with the whole import.
void ReducedDecode(benchmark::State& state) {
    const LoadedPicture picture = LoadedPicture::fromFile(fixture().jpegFile);
    for (auto _ : state)
        benchmark::DoNotOptimize(picture.atLeast(QSize(148, 99)));
}
BENCHMARK(ReducedDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
