// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace inkwick::test {

namespace {

// Builds picture files byte by byte in memory for the picture tests: metafiles, bitmaps, a GIF and
// the head of a PNG, with plain test images and small helpers to encode, store, read back and
// compare. Apart from the PNG head, the hand-made formats go through the two little-endian writers
// that come first. Parts of varying length are composed before the headers that state their sizes
// and offsets, and are joined at the end. The damaged metafiles patch a well-formed one at fixed
// offsets, so they depend on its exact layout.
void u16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}
// Low half first: 0x12345678 comes out as the bytes 78 56 34 12.
void u32(QByteArray& b, quint32 v) {
    u16(b, quint16(v & 0xffff));
    u16(b, quint16(v >> 16));
}
// Metafiles keep red in the lowest byte, the reverse of QRgb: opaque red 0xffff0000 becomes
// 0x000000ff. Alpha is dropped.
quint32 colorRef(QRgb c) {
    return quint32(qRed(c)) | quint32(qGreen(c)) << 8 | quint32(qBlue(c)) << 16;
}

} // namespace

QByteArray makeWmf(int w, int h, QRgb colour) {
    QByteArray placeable;
    u32(placeable, 0x9AC6CDD7);
    u16(placeable, 0); // handle
    for (int v : {0, 0, w, h})
        u16(placeable, quint16(v));
    u16(placeable, 96); // units per inch
    u32(placeable, 0);
    // The checksum is the exclusive-or of the ten 16-bit words written so far, 20 bytes, so it is
    // taken before it is appended itself.
    quint16 checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= quint16(quint8(placeable[2 * i]) | quint8(placeable[2 * i + 1]) << 8);
    u16(placeable, checksum);

    QByteArray records;
    // A record's size counts 16-bit words and includes the three of size and function: the brush
    // with four parameters gives 3 + 4 = 7.
    const auto record = [&records](quint16 function, std::initializer_list<quint16> params) {
        u32(records, quint32(3 + params.size()));
        u16(records, function);
        for (quint16 p : params)
            u16(records, p);
    };
    const quint32 ref = colorRef(colour);
    record(0x020B, {0, 0});                                   // window origin
    // Parameters are stored in reverse order, so the height comes before the width.
    record(0x020C, {quint16(h), quint16(w)});                 // window extent
    record(0x02FC, {0, quint16(ref), quint16(ref >> 16), 0}); // solid brush
    record(0x012D, {0});                                      // select it
    record(0x041B, {quint16(h), quint16(w), 0, 0});           // rectangle
    record(0x0000, {});                                       // end

    QByteArray header;
    u16(header, 1);
    u16(header, 9);
    u16(header, 0x0300);
    u32(header, quint32((18 + records.size()) / 2));
    u16(header, 1);
    // The largest record in words: the brush and the rectangle both take 7. A longer record added
    // above must raise this.
    u32(header, 7);
    u16(header, 0);
    return placeable + header + records;
}

QByteArray makeEmf(int w, int h, QRgb colour) {
    QByteArray records;
    // Each record opens with its type and its size in bytes, here 6 fields of 4 bytes, 24.
    for (quint32 v : {39u, 24u, 1u, 0u, colorRef(colour), 0u}) // solid brush, handle 1
        u32(records, v);
    for (quint32 v : {37u, 12u, 1u}) // select it
        u32(records, v);
    for (quint32 v : {43u, 24u, 0u, 0u, quint32(w - 1), quint32(h - 1)}) // rectangle
        u32(records, v);
    for (quint32 v : {14u, 20u, 0u, 16u, 20u}) // end
        u32(records, v);

    QByteArray header;
    // Bounds include their last pixel, hence w - 1 and h - 1.
    for (quint32 v : {1u, 88u, 0u, 0u, quint32(w - 1), quint32(h - 1)}) // type, size, bounds
        u32(header, v);
    // For 120 pixels at 96 per inch this gives 120 * 2540 / 96 = 3175, or 31.75 mm.
    for (quint32 v : {0u, 0u, quint32(w * 2540 / 96), quint32(h * 2540 / 96)}) // frame, 0.01 mm
        u32(header, v);
    // The file size lands at offset 48 and the record count at 52, where the damaged variants
    // patch them. The five records are header, brush, select, rectangle and end.
    for (quint32 v : {0x464D4520u, 0x10000u, quint32(88 + records.size()), 5u})
        u32(header, v);
    u16(header, 2);
    u16(header, 0);
    for (quint32 v : {0u, 0u, 0u, 1920u, 1080u, 508u, 286u})
        u32(header, v);
    return header + records;
}

QByteArray makeEmfWithoutEnd(int w, int h) {
    QByteArray emf = makeEmf(w, h, qRgb(0, 0, 0));
    emf.chop(20); // the end record
    const quint32 size = quint32(emf.size());
    // The header's size is brought down too, so that it agrees with the shortened file.
    emf.replace(48, 4, QByteArray(reinterpret_cast<const char*>(&size), 4));
    return emf;
}

QByteArray makeEmfOversizedRecord(int w, int h) {
    QByteArray emf = makeEmf(w, h, qRgb(0, 0, 0));
    QByteArray huge;
    u32(huge, 0x10000);
    // The size field lies 4 bytes into the 20-byte end record; it now claims 65536 bytes.
    emf.replace(emf.size() - 20 + 4, 4, huge); // the end record's size
    return emf;
}

QByteArray makeEmfShortBitBlt(int w, int h) {
    QByteArray emf = makeEmf(w, h, qRgb(0, 0, 0));
    QByteArray record;
    u32(record, 76); // bit-block transfer
    u32(record, 8);
    emf.insert(emf.size() - 20, record);
    QByteArray sizes;
    u32(sizes, quint32(emf.size()));
    u32(sizes, 6); // records: header, brush, select, rectangle, transfer, end
    // Size and record count are neighbours, so eight bytes from offset 48 replace both.
    emf.replace(48, 8, sizes);
    return emf;
}

QByteArray makeBmp32(int w, int h, QRgb colour, int alpha) {
    QByteArray pixels;
    // Four-byte pixels need no row padding. The alpha that qRgb sets is masked off before the
    // wanted one goes in.
    for (int i = 0; i < w * h; ++i)
        u32(pixels, quint32(alpha) << 24 | (colour & 0xffffff));
    QByteArray info;
    for (quint32 v : {124u, quint32(w), quint32(h)})
        u32(info, v);
    u16(info, 1);
    u16(info, 32);
    for (quint32 v : {3u /* bit fields */, quint32(pixels.size()), 2835u, 2835u, 0u, 0u,
                      0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        u32(info, v);
    // The fields so far take 56 bytes; 68 zeros fill the header up to its stated 124.
    info.append(QByteArray(124 - info.size(), '\0'));
    const quint32 offset = 14 + 124;
    QByteArray b("BM");
    for (quint32 v : {quint32(offset + pixels.size()), 0u, offset})
        u32(b, v);
    return b + info + pixels;
}

QByteArray makeBmp(const QImage& picture, const BmpLayout& layout) {
    const int w = picture.width(), h = picture.height();
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes, so the stride is
    // 12.
    const int stride = (w * layout.bits / 8 + 3) & ~3;
    QByteArray pixels;
    for (int r = 0; r < h; ++r) {
        const int y = layout.topDown ? r : h - 1 - r;
        QByteArray row;
        for (int x = 0; x < w; ++x) {
            // The bytes go out as blue, green, red whatever the masks say, so swapped masks make a
            // reader see red and blue exchanged.
            const QRgb p = picture.pixel(x, y);
            row.append(char(qBlue(p)));
            row.append(char(qGreen(p)));
            row.append(char(qRed(p)));
            if (layout.bits == 32)
                row.append(char(layout.alpha));
        }
        pixels += row + QByteArray(stride - row.size(), '\0');
    }
    QByteArray info;
    // A negative height is how a bitmap says that its first row is the top one.
    for (quint32 v : {layout.infoSize, quint32(w), quint32(layout.topDown ? -h : h)})
        u32(info, v);
    u16(info, 1);
    u16(info, quint16(layout.bits));
    for (quint32 v :
         {layout.compression, layout.sizeImage == ~0u ? quint32(pixels.size()) : layout.sizeImage,
          2835u, 2835u, layout.colours, 0u})
        u32(info, v);
    // The small header is followed by three masks when they are used; the larger ones hold
    // all four.
    if (layout.infoSize > 40 || layout.compression == 3)
        for (int i = 0; i < (layout.infoSize > 40 ? 4 : 3); ++i)
            u32(info, layout.masks[i]);
    if (layout.infoSize > 40)
        info.append(QByteArray(int(layout.infoSize) - info.size(), '\0'));
    for (quint32 i = 0; i < layout.colours; ++i)
        u32(info, 0x00808080u);
    // Taken after the masks and the colour table were appended, so the offset covers them; a plain
    // 24-bit file gets 14 + 40 = 54.
    const quint32 offset = quint32(14 + info.size());
    QByteArray b("BM");
    for (quint32 v : {quint32(offset + pixels.size()), 0u, offset})
        u32(b, v);
    return b + info + pixels;
}

QImage everyPixelDiffers(int w, int h) {
    // One step right changes red, green and blue by 40, 5 and 7, one step down by 3, 30 and 13,
    // modulo 256.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(
                x, y,
                qRgb((x * 40 + y * 3) & 255, (y * 30 + x * 5) & 255, (x * 7 + y * 13 + 100) & 255));
    return image;
}

QByteArray makeGif(int w, int h) {
    QByteArray b("GIF89a");
    u16(b, quint16(w));
    u16(b, quint16(h));
    b.append(char(0x81));                                             // a global table of 4 colours
    b.append(2, char(0));                                             // background colour, aspect
    // The length is given because the zeros in the literal would otherwise end it.
    b.append("\xff\x00\x00\x00\x00\xff\x00\x00\x00\x00\x00\x00", 12); // red, blue
    b.append(',');
    for (quint16 v : {quint16(0), quint16(0), quint16(w), quint16(h)})
        u16(b, v);
    b.append(char(0));
    b.append(char(2)); // codes of 2 bits: clear 4, end 5, 3-bit codes
    // A clear code before every two pixels keeps the code width at 3 bits.
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](quint32 code) {
        // Codes are packed from the lowest bit up: 4, 0, 0 make 9 bits, so the byte 0x04 goes out
        // and one bit waits for the next code.
        bits |= code << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < w * h; ++i) {
        if (i % 2 == 0)
            put(4);
        put(i / w < h / 2 ? 0 : 1);
    }
    put(5);
    if (count > 0)
        data.append(char(bits & 0xff));
    // A block's length is a single byte, so the data is cut at 255 bytes; the zero after the loop
    // ends the chain.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        b.append(char(block.size()));
        b.append(block);
    }
    b.append(char(0));
    b.append(';');
    return b;
}

QByteArray makeRle8Bmp(int w, int h) {
    // Rows are stored bottom-up, each as runs of at most 255 pixels and an end-of-line.
    QByteArray rle;
    // Row 0 is the lowest one here, so the first half gets colour 1, blue.
    for (int y = 0; y < h; ++y) {
        // A width of 3000 takes eleven runs of 255 and one of 195.
        for (int left = w; left > 0; left -= 255) {
            rle.append(char(std::min(left, 255)));
            rle.append(char(y < h / 2 ? 1 : 0));
        }
        rle.append("\0\0", 2);
    }
    rle.append("\0\1", 2); // end of the bitmap

    const quint32 offset = 14 + 40 + 2 * 4;
    QByteArray b("BM");
    for (quint32 v : {quint32(offset + rle.size()), 0u, offset, 40u, quint32(w), quint32(h)})
        u32(b, v);
    u16(b, 1); // planes
    u16(b, 8); // bits per pixel
    for (quint32 v : {1u /* RLE8 */, quint32(rle.size()), 2835u, 2835u, 2u, 0u})
        u32(b, v);
    u32(b, 0x00FF0000); // colour 0 red (blue, green, red, 0)
    u32(b, 0x000000FF); // colour 1 blue
    return b + rle;
}

QByteArray pngHead(quint32 w, quint32 h) {
    QByteArray b("\x89PNG\r\n\x1a\n", 8);
    b.append("\0\0\0\x0dIHDR", 8);
    // PNG stores numbers high byte first, unlike the formats above: 70000 becomes 00 01 11 70.
    for (quint32 v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            b.append(char((v >> shift) & 0xff));
    return b;
}

QByteArray encode(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // The return value has no room for an error, so a fixture that cannot be made stops the whole
    // test program.
    if (!writer.write(image))
        std::abort();
    return bytes;
}

QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, just like a file of no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage redOverBlue(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    // With an odd height the middle row is blue: of 3 rows only row 0 is red.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, y < h / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

bool near(QRgb a, QRgb b, int tolerance) {
    // The tolerance itself still passes, and alpha is not compared.
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace inkwick::test
