// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <vector>

namespace inkwick {

class DirectBitmap;

// The rows of a DirectBitmap from the top down, read a band at a time into a buffer of its
// own, small enough to stay in the processor's cache while the rows are used. Each reader
// (the encoder, the thumbnail) has its own; several may read one bitmap at once.
class BitmapRows {
public:
    explicit BitmapRows(const DirectBitmap& bitmap);
    // Only the rows from `first` up to `end`; a band never reads past them.
    BitmapRows(const DirectBitmap& bitmap, qint32 first, qint32 end);

    // Drawing row y (0 is the top). Rows are asked for in order from the top; each band is
    // read once. Throws FileError when the file cannot be read or has become shorter.
    const quint8* row(qint32 y);
    // Rows from y to the end of the band that holds y into `rows` (room for bandRows());
    // their number.
    qint32 band(qint32 y, const quint8** rows);

    // Rows in a band: a whole number of the encoder's 16-row strips, about 512 KB.
    qint32 bandRows() const { return m_bandRows; }

private:
    // Reads the band from y on unless it holds y already.
    void hold(qint32 y);

    const DirectBitmap& m_bitmap;
    qint32 m_end;
    qint32 m_bandRows;
    qint32 m_first = -1; // the band's first drawing row; -1 before the first read
    qint32 m_count = 0;
    std::vector<quint8> m_buffer;
};

} // namespace inkwick
