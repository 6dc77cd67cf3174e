// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/JpegStrips.h"

#include "pictures/BitmapRows.h"
#include "pictures/DirectBitmap.h"
#include "pictures/JpegError.h"
#include "pictures/JpegFile.h"

#include <QByteArray>

#include <cstdio> // before the library's headers
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace inkwick {

namespace {

constexpr qint32 Block = 16; // the rows and columns of one 4:2:0 block of the coding
constexpr qint32 MaxInterval = 65535;

int be16(const QByteArray& b, qsizetype at) {
    return int(quint8(b[at])) << 8 | int(quint8(b[at + 1]));
}

// Where a strip's file has its frame header and its scan header, and where the coded
// blocks begin; they end at the closing marker in the last two bytes.
struct Parts {
    qsizetype frame = -1;
    qsizetype scan = -1;
    qsizetype data = -1;
};

Parts partsOf(const QByteArray& jpeg) {
    Parts parts;
    // The library writes marker after marker, each with its length, up to the scan.
    for (qsizetype at = 2; at + 4 <= jpeg.size() && quint8(jpeg[at]) == 0xFF;
         at += 2 + be16(jpeg, at + 2)) {
        const quint8 marker = quint8(jpeg[at + 1]);
        if (marker == 0xC0)
            parts.frame = at;
        if (marker == 0xDA) {
            parts.scan = at;
            parts.data = at + 2 + be16(jpeg, at + 2);
            break;
        }
    }
    if (parts.frame < 0 || parts.data < 0 || parts.data + 2 > jpeg.size())
        throw JpegError(QStringLiteral("Failed to save to JPG"),
                        QStringLiteral("the encoder wrote a file of another form"));
    return parts;
}

QByteArray marker(quint8 code) {
    return QByteArray("\xFF", 1) + char(code);
}

// The bytes of strip k in the joined file: the first brings the headers, with the whole
// picture's height and the restart interval, every other one its restart marker.
QByteArray piece(const QByteArray& strip, qint32 k, qint32 height, qint32 interval) {
    const Parts parts = partsOf(strip);
    const QByteArray blocks = strip.mid(parts.data, strip.size() - 2 - parts.data);
    if (k > 0)
        return marker(quint8(0xD0 + (k - 1) % 8)) + blocks;
    QByteArray head = strip.left(parts.scan);
    head[parts.frame + 5] = char(height >> 8);
    head[parts.frame + 6] = char(height & 0xFF);
    head += marker(0xDD) + QByteArray("\x00\x04", 2) + char(interval >> 8) + char(interval & 0xFF);
    return head + strip.mid(parts.scan, parts.data - parts.scan) + blocks;
}

} // namespace

qint32 JpegStrips::stripRows(qint32 width) {
    const qint32 across = std::max<qint32>(1, (width + Block - 1) / Block);
    return std::clamp<qint32>(MaxInterval / across, 1, 16) * Block;
}

void JpegStrips::write(const DirectBitmap& bitmap, int quality, int threads,
                       const JpegStream::Output& out, const QString& target) {
    const qint32 height = bitmap.height(), rows = stripRows(bitmap.width());
    // The library sees one strip at a time and would take any height; the joined header has
    // 16 bits for it, and readers take no more than the library's limit.
    static_assert(JpegMaxSide == JPEG_MAX_DIMENSION);
    if (height > JpegMaxSide)
        throw JpegError(
            QStringLiteral("Failed to save to JPG ") + QString::number(JERR_IMAGE_TOO_BIG),
            QStringLiteral("Maximum supported image dimension is %1 pixels").arg(JpegMaxSide));
    const qint32 count = (height + rows - 1) / rows;
    const auto encode = [&](qint32 top, qint32 strip, const JpegStream::Output& to) {
        BitmapRows source(bitmap, top, top + strip);
        JpegStream jpeg(to, target, bitmap.width(), strip,
                        bitmap.bytesPerPixel() == 3 ? JpegStream::Pixels::BGR
                                                    : JpegStream::Pixels::BGRX,
                        quality);
        std::vector<const quint8*> band(std::size_t(source.bandRows()));
        for (qint32 y = top; y < top + strip;) {
            const qint32 n = source.band(y, band.data());
            jpeg.write(band.data(), n);
            y += n;
        }
        jpeg.finish();
    };
    if (count <= 1)
        return encode(0, height, out);

    struct Strip {
        QByteArray bytes;
        std::exception_ptr failure;
        bool done = false;
    };
    std::vector<Strip> strips(static_cast<std::size_t>(count));
    const qint32 interval = (rows / Block) * ((bitmap.width() + Block - 1) / Block);
    std::atomic<qint32> next{0};
    std::atomic<bool> stop{false};
    std::mutex order; // guards done, written and writeError
    qint32 written = 0;
    int writeError = 0;
    const auto work = [&] {
        for (qint32 k = 0; !stop && (k = next++) < count;) {
            Strip& strip = strips[std::size_t(k)];
            try {
                encode(k * rows, std::min(rows, height - k * rows),
                       [&strip](const void* bytes, std::size_t size) {
                           // Called from inside the library: nothing may be thrown through it.
                           try {
                               strip.bytes.append(static_cast<const char*>(bytes), qsizetype(size));
                           } catch (const std::bad_alloc&) {
                               return ENOMEM;
                           }
                           return 0;
                       });
            } catch (...) {
                strip.failure = std::current_exception();
                stop = true;
            }
            // Each strip goes out as soon as every strip above it has, so the file is
            // written while the rest is encoded and no more is held than must wait.
            const std::lock_guard<std::mutex> lock(order);
            strip.done = true;
            for (; !stop && written < count && strips[std::size_t(written)].done; ++written) {
                Strip& ready = strips[std::size_t(written)];
                try {
                    QByteArray bytes = piece(ready.bytes, written, height, interval);
                    if (written == count - 1)
                        bytes += marker(0xD9);
                    ready.bytes = QByteArray();
                    writeError = out(bytes.constData(), std::size_t(bytes.size()));
                } catch (...) {
                    ready.failure = std::current_exception();
                }
                stop = writeError != 0 || ready.failure;
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (int t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back(work);
            } catch (const std::system_error&) {
                break; // no more threads to be had: the ones there are do the rest
            }
        }
        work();
    }
    for (const Strip& strip : strips)
        if (strip.failure)
            std::rethrow_exception(strip.failure);
    if (writeError != 0)
        throw JpegStream::writeFailure(target, writeError);
}

} // namespace inkwick
