// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/PictureLimits.h"

#include "core/FileError.h"
#include "pictures/HeifDecoder.h"

#include <QFile>
#include <QImageReader>

#include <limits>

namespace inkwick {

namespace {

// The most pixels one byte of a file can give, with room to spare: LZW codes of 12 bits that
// each stand for a string of up to 4096 pixels; deflate's best ratio, about 1032 to 1, of
// rows at one bit a pixel; an uncompressed bitmap at one bit a pixel.
constexpr qint64 GifPixelsPerByte = 2600;
constexpr qint64 PngPixelsPerByte = 8300;
constexpr qint64 PlainBmpPixelsPerByte = 8;
// A JPEG file's thumbnail is decoded reduced, by the decoder's own scaling.
constexpr int JpegReduction = 8;

quint32 be32(const QByteArray& b, int at) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

quint32 le32(const QByteArray& b, int at) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

int asSide(quint32 v) {
    return v > quint32(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(v);
}

QString sizeText(QSize size) {
    return QStringLiteral("%1 \u00d7 %2").arg(size.width()).arg(size.height());
}

qint64 ceilDiv(qint64 value, qint64 by) {
    return (value + by - 1) / by;
}

} // namespace

PictureLimits::Declared PictureLimits::read(const QString& path, PictureKind kind) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString());
    const QByteArray head = file.read(64);
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, file.errorString());

    Declared declared;
    declared.fileBytes = file.size();
    switch (kind) {
    case PictureKind::Png:
        // The header chunk comes first; a file without one declares nothing to show.
        declared.size = head.size() >= 24 && head.mid(12, 4) == "IHDR"
                            ? QSize(asSide(be32(head, 16)), asSide(be32(head, 20)))
                            : QSize(0, 0);
        declared.pixelsPerByte = PngPixelsPerByte;
        declared.decodedWhole = false; // copied, never decoded here
        return declared;
    case PictureKind::Jpeg:
        declared.size = QImageReader(path, "jpeg").size();
        declared.decodedReduction = JpegReduction;
        return declared;
    case PictureKind::Gif:
        declared.size = QImageReader(path, "gif").size();
        declared.pixelsPerByte = GifPixelsPerByte;
        return declared;
    case PictureKind::Bmp: {
        declared.size = QImageReader(path, "bmp").size();
        // Run-length coded rows may skip ahead or end the picture early: any size.
        const quint32 infoSize = head.size() >= 18 ? le32(head, 14) : 0;
        const quint32 compression = infoSize >= 40 && head.size() >= 34 ? le32(head, 30) : 0;
        if (compression == 0 || compression == 3 || compression == 6)
            declared.pixelsPerByte = PlainBmpPixelsPerByte;
        return declared;
    }
    case PictureKind::Icon:
        declared.size = QImageReader(path, "ico").size();
        return declared;
    case PictureKind::WebP:
        declared.size = QImageReader(path, "webp").size();
        return declared;
    case PictureKind::Heif:
    case PictureKind::Avif: {
        // The boxes are read whole: a picture's size may stand anywhere among them.
        const QByteArray bytes = head + file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw FileError(path, file.errorString());
        declared.size = HeifDecoder::declaredSize(bytes);
        return declared;
    }
    case PictureKind::Cursor:
        declared.size = QImageReader(path, "cur").size();
        return declared;
    case PictureKind::Wmf:
    case PictureKind::Emf:
    case PictureKind::Unknown:
        // Metafiles are drawn at a size of their own, with limits of their own.
        return declared;
    }
    return declared;
}

QString PictureLimits::refusal(const Declared& declared) {
    const QSize size = declared.size;
    if (!size.isValid())
        return QString(); // nothing declared: the decoder tells what is wrong
    if (size.isEmpty())
        return QStringLiteral("The picture has no pixels: its file declares %1 pixels.")
            .arg(sizeText(size));
    if (size.width() > MaxSide || size.height() > MaxSide)
        return QStringLiteral("The picture is too large to publish: %1 pixels, at most %2 on a "
                              "side.")
            .arg(sizeText(size))
            .arg(MaxSide);
    const qint64 pixels = qint64(size.width()) * size.height();
    if (declared.decodedWhole) {
        const qint64 reduction = qMax(1, declared.decodedReduction);
        const qint64 bytes =
            ceilDiv(size.width(), reduction) * ceilDiv(size.height(), reduction) * 4;
        if (bytes > MaxPixelBytes)
            return QStringLiteral("The picture is too large to open: %1 pixels need %2 MiB, at "
                                  "most %3 MiB.")
                .arg(sizeText(size))
                .arg(ceilDiv(bytes, qint64(1) << 20))
                .arg(MaxPixelBytes >> 20);
    }
    if (declared.pixelsPerByte > 0 && declared.fileBytes >= 0 &&
        pixels / declared.pixelsPerByte > declared.fileBytes)
        return QStringLiteral("The file ends long before the picture does: %1 bytes cannot hold "
                              "the %2 pixels it declares.")
            .arg(declared.fileBytes)
            .arg(sizeText(size));
    return QString();
}

void PictureLimits::check(const QString& path, PictureKind kind) {
    const QString why = refusal(read(path, kind));
    if (!why.isEmpty())
        throw FileError(path, why);
}

} // namespace inkwick
