// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/DirectBitmap.h"

#include "core/FileError.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace inkwick {

namespace {

constexpr qint32 InfoHeader = 40, V4Header = 108, V5Header = 124;
constexpr quint32 Uncompressed = 0, BitFields = 3;
constexpr int FileHeader = 14;

quint32 u32(const char* b) {
    return quint32(quint8(b[0])) | quint32(quint8(b[1])) << 8 | quint32(quint8(b[2])) << 16 |
           quint32(quint8(b[3])) << 24;
}

quint16 u16(const char* b) {
    return quint16(quint8(b[0]) | quint8(b[1]) << 8);
}

// Where the pixels are and how they lie, when the buffer can take them as they are.
struct Layout {
    qint32 width = 0;
    qint32 height = 0; // rows, always positive
    bool topDown = false;
    int bytesPerPixel = 0;
    quint32 alphaMask = 0; // 32 bits: alpha the image readers would honour
    qint64 offset = 0;
    qint64 stride = 0;
};

// The layout told by the file's first bytes; false for anything else.
bool layoutOf(const char* head, qint64 size, Layout& layout) {
    if (size < FileHeader + InfoHeader || head[0] != 'B' || head[1] != 'M')
        return false;
    const quint32 offset = u32(head + 10);
    const char* info = head + FileHeader;
    const quint32 infoSize = u32(info);
    if (infoSize != InfoHeader && infoSize != V4Header && infoSize != V5Header)
        return false;
    const qint32 width = qint32(u32(info + 4));
    const qint32 height = qint32(u32(info + 8));
    const quint16 planes = u16(info + 12), bits = u16(info + 14);
    const quint32 compression = u32(info + 16), colours = u32(info + 32);
    if (planes != 1 || width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min() ||
        colours != 0)
        return false;

    // With the small header the bit fields follow it; the larger ones hold them.
    const qint64 masksEnd = FileHeader + InfoHeader + (infoSize == InfoHeader ? 12 : 16);
    qint64 headersEnd = FileHeader + qint64(infoSize);
    quint32 alphaMask = 0;
    if (bits == 24) {
        if (compression != Uncompressed)
            return false;
    } else if (bits == 32) {
        if (compression == BitFields) {
            if (size < masksEnd)
                return false;
            const char* masks = head + FileHeader + InfoHeader;
            if (u32(masks) != 0x00FF0000u || u32(masks + 4) != 0x0000FF00u ||
                u32(masks + 8) != 0x000000FFu)
                return false;
            if (infoSize == InfoHeader)
                headersEnd += 12;
        } else if (compression != Uncompressed) {
            return false;
        }
        // Only the larger headers name an alpha mask; other alpha bytes are padding.
        if (infoSize != InfoHeader) {
            alphaMask = u32(head + FileHeader + InfoHeader + 12);
            if (alphaMask != 0 && alphaMask != 0xFF000000u)
                return false;
        }
    } else {
        return false;
    }
    if (size < headersEnd || offset < headersEnd)
        return false;

    layout.width = width;
    layout.height = height < 0 ? -height : height;
    layout.topDown = height < 0;
    layout.bytesPerPixel = bits / 8;
    layout.alphaMask = alphaMask;
    layout.offset = offset;
    layout.stride = bits == 24 ? (qint64(width) * 3 + 3) & ~qint64(3) : qint64(width) * 4;
    return true;
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

const QString PixelsEndEarly = QStringLiteral("The bitmap's pixels end before its last row.");

} // namespace

DirectBitmap::~DirectBitmap() = default;

void DirectBitmap::readAt(qint64 offset, void* into, qint64 length) const {
    auto* at = static_cast<char*>(into);
    while (length > 0) {
        const ssize_t got = ::pread(m_fd.get(), at, std::size_t(length), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileError(m_path, systemReason(errno));
        // The length was checked when the file was opened: it has become shorter since.
        if (got == 0)
            throw FileError(m_path, PixelsEndEarly);
        at += got;
        offset += got;
        length -= got;
    }
}

void DirectBitmap::readRows(qint32 top, qint32 count, quint8* into) const {
    const qint64 fileRow = m_topDown ? top : qint64(m_height) - top - count;
    readAt(m_offset + fileRow * m_stride, into, qint64(count) * m_stride);
}

bool DirectBitmap::alphaInUse() const {
    // A megabyte of rows at a time; the whole file is read before the first row is used.
    const qint32 rowsAtOnce = qint32(std::clamp<qint64>((qint64(1) << 20) / m_stride, 1, m_height));
    std::vector<quint32> band(std::size_t(qint64(rowsAtOnce) * m_width));
    for (qint32 top = 0; top < m_height; top += rowsAtOnce) {
        const qint32 rows = std::min(rowsAtOnce, m_height - top);
        readRows(top, rows, reinterpret_cast<quint8*>(band.data()));
        quint32 alpha = 0;
        for (std::size_t i = 0, n = std::size_t(qint64(rows) * m_width); i < n; ++i)
            alpha |= band[i];
        if ((alpha & qFromLittleEndian(0xFF000000u)) != 0)
            return true;
    }
    return false;
}

bool DirectBitmap::open(const QString& path) {
    m_fd.reset(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    m_path = path;
    if (!m_fd)
        throw FileError(path, systemReason(errno));
    try {
        struct stat st {};
        if (::fstat(m_fd.get(), &st) != 0)
            throw FileError(path, systemReason(errno));

        char head[FileHeader + V5Header] = {};
        const qint64 headSize = std::min<qint64>(st.st_size, qint64(sizeof head));
        readAt(0, head, headSize);
        Layout layout;
        if (!layoutOf(head, headSize, layout)) {
            m_fd.reset();
            return false;
        }
        // Divided, not multiplied: a header can claim more rows than 64 bits can count bytes.
        if (layout.offset > st.st_size ||
            (st.st_size - layout.offset) / layout.stride < layout.height)
            throw FileError(path, PixelsEndEarly);
        m_width = layout.width;
        m_height = layout.height;
        m_topDown = layout.topDown;
        m_bytesPerPixel = layout.bytesPerPixel;
        m_offset = layout.offset;
        m_stride = layout.stride;
        // Alpha bytes that are all 0 mean no alpha; any other alpha the image readers put on
        // white.
        if (layout.alphaMask != 0 && alphaInUse()) {
            m_fd.reset();
            return false;
        }
    } catch (...) {
        m_fd.reset();
        throw;
    }
    return true;
}

} // namespace inkwick
