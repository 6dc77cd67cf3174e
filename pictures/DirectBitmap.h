// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/UniqueFd.h"

#include <QString>
#include <QtGlobal>

namespace inkwick {

// Bitmap files whose pixels the JPEG encoder and the thumbnail take as they lie in the file:
// 24 bits (blue, green, red, rows padded to 4 bytes) or 32 bits whose fourth byte is not
// alpha, uncompressed or with the standard bit fields, no colour table, rows bottom-up or
// top-down. Such a file is never decoded into a picture of its own: its rows are read, a
// few at a time, by whoever needs them (BitmapRows), so a photo is never held whole.
class DirectBitmap {
public:
    DirectBitmap() = default;
    ~DirectBitmap();
    DirectBitmap(const DirectBitmap&) = delete;
    DirectBitmap& operator=(const DirectBitmap&) = delete;

    // Opens the file and checks its headers against its length. False, with nothing open,
    // when the file holds a bitmap of another layout (or alpha that is in use): it is then
    // read the usual way. Throws FileError when the file cannot be read or its pixels end
    // before the last row.
    bool open(const QString& path);

    const QString& path() const { return m_path; }
    qint32 width() const { return m_width; }
    qint32 height() const { return m_height; }
    // 3: blue, green, red; 4: blue, green, red and a byte that is ignored.
    int bytesPerPixel() const { return m_bytesPerPixel; }
    // Bytes from one row to the next in the file.
    qint64 stride() const { return m_stride; }

    // Reads `count` rows from drawing row `top` (0 is the top row of the picture) into
    // `into`, count × stride() bytes in one read, as they lie in the file: drawing row
    // top + i starts at into + rowInBand(i, count). Safe to call from several threads at
    // once. Throws FileError when the file cannot be read or has become shorter.
    void readRows(qint32 top, qint32 count, quint8* into) const;
    qint64 rowInBand(qint32 i, qint32 count) const {
        return (m_topDown ? i : count - 1 - i) * m_stride;
    }

private:
    // Reads exactly length bytes at the offset into `into`.
    void readAt(qint64 offset, void* into, qint64 length) const;
    // Whether any 32-bit pixel has a fourth byte that is not 0.
    bool alphaInUse() const;

    QString m_path;
    UniqueFd m_fd;
    qint32 m_width = 0;
    qint32 m_height = 0;
    bool m_topDown = false;
    int m_bytesPerPixel = 0;
    qint64 m_offset = 0;
    qint64 m_stride = 0;
};

} // namespace inkwick
