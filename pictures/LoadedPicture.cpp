// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/LoadedPicture.h"

#include "core/FileError.h"
#include "pictures/HeifDecoder.h"
#include "pictures/Metafile.h"
#include "pictures/OnWhite.h"
#include "pictures/PictureKind.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>

namespace inkwick {

namespace {

// Qt refuses pictures above 128 MB by default, and a page scanned at 600 dpi is already
// 35 megapixels, 140 MB as 32-bit pixels. For one read the limit is a gigabyte (a quarter
// gigapixel, as for metafiles) and is put back afterwards.
class AllocationLimit {
public:
    AllocationLimit() : m_old(QImageReader::allocationLimit()) {
        if (m_old != 0 && m_old < Megabytes)
            QImageReader::setAllocationLimit(Megabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(m_old); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    static constexpr int Megabytes = 1024;
    int m_old;
};

QImage readWith(const QString& path, const char* format) {
    QImageReader reader(path, format);
    reader.setAutoTransform(false);
    const AllocationLimit limit;
    QImage image = reader.read();
    if (image.isNull())
        throw FileError(path, reader.errorString());
    return image;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, file.errorString());
    return bytes;
}

QImage upright(QImage image, QImageIOHandler::Transformations t) {
    if (t == QImageIOHandler::TransformationNone)
        return image;
    // The orientation tag's order: mirror and flip first, then a quarter turn clockwise.
    if (t & (QImageIOHandler::TransformationMirror | QImageIOHandler::TransformationFlip))
        image = image.mirrored(t & QImageIOHandler::TransformationMirror,
                               t & QImageIOHandler::TransformationFlip);
    if (t & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// Many programs write 32-bit bitmaps with every alpha byte 0, meaning "no alpha", not
// "all transparent": such a bitmap is opaque.
QImage opaqueIfAlphaUnused(QImage image) {
    if (image.format() != QImage::Format_ARGB32)
        return image;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 0)
                return image;
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] |= 0xff000000u;
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

int ceilDiv(int value, int by) {
    return (value + by - 1) / by;
}

} // namespace

LoadedPicture LoadedPicture::fromFile(const QString& path) {
    return fromFile(path, pictureKindOfFile(path));
}

LoadedPicture LoadedPicture::fromFile(const QString& path, PictureKind kind, DrawingWait* wait) {
    LoadedPicture picture;
    switch (kind) {
    case PictureKind::Jpeg: {
        // Only the header: the file is copied as it is, and its thumbnail decoded reduced.
        QImageReader reader(path, "jpeg");
        reader.setAutoTransform(false);
        const QSize size = reader.size();
        if (!reader.canRead() || !size.isValid() || size.isEmpty())
            throw FileError(path, reader.errorString());
        picture.m_jpegFile = path;
        picture.m_storedSize = size;
        picture.m_transform = reader.transformation();
        picture.m_size = picture.m_transform & QImageIOHandler::TransformationRotate90
                             ? size.transposed()
                             : size;
        return picture;
    }
    case PictureKind::Bmp:
        picture.m_image = opaqueIfAlphaUnused(readWith(path, "bmp"));
        break;
    case PictureKind::Gif:
        picture.m_image = onWhite(readWith(path, "gif"));
        break;
    case PictureKind::Icon:
        picture.m_image = onWhite(readWith(path, "ico"));
        break;
    case PictureKind::Cursor:
        picture.m_image = onWhite(readWith(path, "cur"));
        break;
    case PictureKind::WebP:
        picture.m_image = onWhite(readWith(path, "webp"));
        break;
    case PictureKind::Heif:
    case PictureKind::Avif:
        picture.m_image = HeifDecoder::decode(readAll(path), path);
        break;
    case PictureKind::Wmf:
        picture.m_image = renderWmf(readAll(path), path, wait);
        break;
    case PictureKind::Emf:
        picture.m_image = renderEmf(readAll(path), path, wait);
        break;
    case PictureKind::Png:
    case PictureKind::Unknown:
        throw FileError(path, QStringLiteral("The file holds no picture of a kind that can be "
                                             "imported here."));
    }
    picture.m_size = picture.m_image.size();
    return picture;
}

LoadedPicture LoadedPicture::fromImage(const QImage& image) {
    if (image.isNull())
        throw FileError(QStringLiteral("clipboard"), QStringLiteral("No valid image on clipboard"));
    LoadedPicture picture;
    picture.m_image = image;
    picture.m_size = image.size();
    return picture;
}

QImage LoadedPicture::atLeast(QSize atLeast) const {
    if (m_jpegFile.isEmpty())
        return m_image;
    const QSize need =
        m_transform & QImageIOHandler::TransformationRotate90 ? atLeast.transposed() : atLeast;
    // The decoder reduces by 1/2, 1/4 or 1/8 while it decodes, far faster than a full decode
    // followed by scaling; take the strongest reduction that still leaves enough pixels.
    int denom = 8;
    while (denom > 1 && (ceilDiv(m_storedSize.width(), denom) < need.width() ||
                         ceilDiv(m_storedSize.height(), denom) < need.height()))
        denom /= 2;
    QImageReader reader(m_jpegFile, "jpeg");
    reader.setAutoTransform(false);
    if (denom > 1)
        reader.setScaledSize(
            {ceilDiv(m_storedSize.width(), denom), ceilDiv(m_storedSize.height(), denom)});
    QImage image = reader.read();
    if (image.isNull())
        throw FileError(m_jpegFile, reader.errorString());
    return upright(std::move(image), m_transform);
}

} // namespace inkwick
