// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/BitmapRows.h"

#include "pictures/DirectBitmap.h"

#include <algorithm>

namespace inkwick {

namespace {

// The encoder takes rows in strips of 16 (two 8-row blocks of a 4:2:0 picture); bands of
// whole strips keep it from waiting in the middle of one. About half a megabyte stays in
// the cache of the core that uses it.
constexpr qint64 BandBytes = qint64(1) << 19;
constexpr qint32 Strip = 16;

qint32 bandRowsFor(const DirectBitmap& bitmap, qint32 rows) {
    const qint64 strips = std::max<qint64>(1, BandBytes / (bitmap.stride() * Strip));
    return qint32(std::min<qint64>(strips * Strip, std::max(rows, 1)));
}

} // namespace

BitmapRows::BitmapRows(const DirectBitmap& bitmap) : BitmapRows(bitmap, 0, bitmap.height()) {}

BitmapRows::BitmapRows(const DirectBitmap& bitmap, qint32 first, qint32 end)
    : m_bitmap(bitmap), m_end(end), m_bandRows(bandRowsFor(bitmap, end - first)),
      m_buffer(std::size_t(qint64(m_bandRows) * bitmap.stride())) {}

void BitmapRows::hold(qint32 y) {
    if (m_first >= 0 && y >= m_first && y < m_first + m_count)
        return;
    m_first = y;
    m_count = std::min(m_bandRows, m_end - y);
    m_bitmap.readRows(m_first, m_count, m_buffer.data());
}

qint32 BitmapRows::band(qint32 y, const quint8** rows) {
    hold(y);
    const qint32 left = m_first + m_count - y;
    for (qint32 i = 0; i < left; ++i)
        rows[i] = m_buffer.data() + m_bitmap.rowInBand(y - m_first + i, m_count);
    return left;
}

const quint8* BitmapRows::row(qint32 y) {
    hold(y);
    return m_buffer.data() + m_bitmap.rowInBand(y - m_first, m_count);
}

} // namespace inkwick
