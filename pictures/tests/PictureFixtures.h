// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QString>

namespace inkwick::test {

// A placeable Windows metafile w × h pixels (at 96 units per inch) holding one rectangle
// of the colour over the whole picture.
QByteArray makeWmf(int w, int h, QRgb colour);
// An enhanced metafile whose bounds are w × h device pixels, holding one rectangle of
// the colour over them.
QByteArray makeEmf(int w, int h, QRgb colour);
// Enhanced metafiles that the converter library mishandles. `endless`: the records run to
// the very end of the file with no end record after them, and the converter reads the next
// record from behind the end of its buffer. `oversized`: the last record's size runs past
// the end of the file.
QByteArray makeEmfWithoutEnd(int w, int h);
QByteArray makeEmfOversizedRecord(int w, int h);
// A bit-block transfer record of 8 bytes, header only, before the end record: the converter
// reads the transfer's fields from behind the end of its buffer.
QByteArray makeEmfShortBitBlt(int w, int h);
// A 32-bit bitmap w × h with a version 5 header whose alpha mask is in use, every pixel
// the colour with the given alpha byte.
QByteArray makeBmp32(int w, int h, QRgb colour, int alpha);
// How makeBmp lays out a bitmap file.
struct BmpLayout {
    int bits = 24;           // 24 or 32
    quint32 infoSize = 40;   // 40, 108 or 124; anything else to lie
    quint32 compression = 0; // 0 uncompressed, 3 bit fields
    quint32 masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0}; // red, green, blue, alpha
    bool topDown = false;
    int alpha = 0;           // the fourth byte of each 32-bit pixel
    quint32 sizeImage = ~0u; // written as given; ~0u for the true size
    quint32 colours = 0;     // entries of a colour table before the pixels
};
// The picture as a bitmap file of that layout.
QByteArray makeBmp(const QImage& picture, const BmpLayout& layout);
// A picture of w × h whose every pixel differs from its neighbours in each channel, so
// that a row or column out of place, a swapped channel or a mirror shows.
QImage everyPixelDiffers(int w, int h);
// A GIF picture w × h whose top half is red and bottom half blue (Qt writes no GIF).
QByteArray makeGif(int w, int h);
// A run-length coded 8-bit bitmap w × h whose top half is red and bottom half blue: a
// large picture in a small file.
QByteArray makeRle8Bmp(int w, int h);
// The first 24 bytes of a PNG file: signature and header chunk with the size.
QByteArray pngHead(quint32 w, quint32 h);

// The picture in the format, as file bytes ("JPG", "PNG", "BMP", "ICO").
QByteArray encode(const QImage& image, const char* format, int quality = 90);
// Writes bytes to a file; returns its path.
QString writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// A picture whose top half is red and bottom half blue, so that upside down shows.
QImage redOverBlue(int w, int h);

// Whether two colours differ by at most tolerance in each channel.
bool near(QRgb a, QRgb b, int tolerance);

} // namespace inkwick::test
