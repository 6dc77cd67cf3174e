// Importing a 6000 x 4000 photo: the JPEG file (copied unchanged, thumbnail from a reduced
// decode) with the "Small" and "Large" presets, and the same picture as a bitmap from the
// clipboard and from a BMP file (written as a full JPEG plus a "Small" thumbnail).
#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/UploadList.h"
#include "pictures/LoadedPicture.h"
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

// One import per iteration into an emptied blog folder.
template <typename Command> void runImport(benchmark::State& state, int preset, Command command) {
    Fixture& f = fixture();
    PublicValues values;
    values.blog = f.blog.path();
    SessionValues session;
    session.shortdate = QStringLiteral("20261217");
    UploadList uploads;
    test::MemoryEntryBox entry;
    test::ScriptedUi ui;
    tarrow::Tarrow tarrow;
    PictureImport pictures(values, session, uploads, entry, ui, tarrow);
    pictures.applyPicSize(preset);

    for (auto _ : state) {
        state.PauseTiming();
        QDir blog(values.blog);
        for (const QString& leaf : blog.entryList(QDir::Files))
            blog.remove(leaf);
        entry.setText(QString());
        ui.promptAnswers.push_back(QStringLiteral("A caption"));
        state.ResumeTiming();
        command(pictures, ui);
    }
    if (!ui.messages.isEmpty() || entry.text().isEmpty())
        state.SkipWithError("the import failed");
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

void ImportBmpFile(benchmark::State& state) {
    runImport(state, 0, [](PictureImport& p, test::ScriptedUi& ui) {
        ui.fileAnswers.push_back(fixture().bmpFile);
        p.cmdImage();
    });
}
BENCHMARK(ImportBmpFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reduced decode alone, for comparison with the whole import.
void ReducedDecode(benchmark::State& state) {
    const LoadedPicture picture = LoadedPicture::fromFile(fixture().jpegFile);
    for (auto _ : state)
        benchmark::DoNotOptimize(picture.atLeast(QSize(148, 99)));
}
BENCHMARK(ReducedDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
