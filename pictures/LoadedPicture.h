// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

namespace inkwick {

class DrawingWait;
enum class PictureKind;

// A picture being imported. Bitmaps, icons and metafiles are held as a plain bitmap at
// their own size; a JPEG file is held as its path and size only, so that it can be copied
// unchanged and its thumbnail made from a reduced decode.
class LoadedPicture {
public:
    // Loads a picture file by what it holds, whatever its name says: bitmaps (a 32-bit
    // bitmap whose alpha bytes are all 0 as opaque), GIF pictures (the first of an
    // animation), WebP pictures, icons and cursors through the image readers, HEIF and AVIF
    // photos through libheif, upright, Windows and enhanced metafiles drawn at their own size
    // onto white, JPEG files by reading the header only. Throws FileError when the file
    // holds no such picture (a PNG file included: it is copied, not loaded) or cannot be
    // read.
    // A metafile's drawing is waited for through `wait` where one is given.
    static LoadedPicture fromFile(const QString& path);
    static LoadedPicture fromFile(const QString& path, PictureKind kind,
                                  DrawingWait* wait = nullptr);
    // A bitmap, from the clipboard say. Throws FileError for a null image.
    static LoadedPicture fromImage(const QImage& image);

    // The size as the picture is shown (a JPEG's orientation tag applied).
    QSize size() const { return m_size; }
    // The JPEG file to copy as the full-size picture; empty for a bitmap.
    const QString& jpegFile() const { return m_jpegFile; }
    // The bitmap; null for a JPEG file.
    const QImage& image() const { return m_image; }

    // The picture, upright, at least `atLeast` in both directions where its own size
    // allows; a JPEG file is decoded reduced by the decoder's own scaling (1/2, 1/4, 1/8).
    QImage atLeast(QSize atLeast) const;

private:
    QImage m_image;
    QString m_jpegFile;
    QSize m_size;
    QSize m_storedSize;
    QImageIOHandler::Transformations m_transform = QImageIOHandler::TransformationNone;
};

} // namespace inkwick
