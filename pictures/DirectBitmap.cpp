// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/DirectBitmap.h"

#include "core/FileError.h"
#include "pictures/cDIBSection.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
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

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reads exactly length bytes at offset; the file's length was checked, so a short read
// means it shrank meanwhile.
void readAt(int fd, const QString& path, qint64 offset, void* into, qint64 length) {
    auto* at = static_cast<char*>(into);
    while (length > 0) {
        const ssize_t got = ::pread(fd, at, std::size_t(length), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileError(path, systemReason(errno));
        if (got == 0)
            throw FileError(path, QStringLiteral("The bitmap's pixels end before its last row."));
        at += got;
        offset += got;
        length -= got;
    }
}

// Turns the stored rows upside down, in place.
void flipRows(cDIBSection& dib) {
    const qint64 bpl = dib.BytesPerScanLine();
    quint8* bits = dib.DIBSectionBitsPtr();
    for (qint64 top = 0, bottom = dib.Height() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(bits + top * bpl, bits + (top + 1) * bpl, bits + bottom * bpl);
}

} // namespace

bool DirectBitmap::load(const QString& path, cDIBSection& dib) {
    dib.ClearUp();
    const Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw FileError(path, systemReason(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw FileError(path, systemReason(errno));

    char head[FileHeader + V5Header] = {};
    const qint64 headSize = std::min<qint64>(st.st_size, qint64(sizeof head));
    readAt(fd.get(), path, 0, head, headSize);
    Layout layout;
    if (!layoutOf(head, headSize, layout))
        return false;
    // Divided, not multiplied: a header can claim more rows than 64 bits can count bytes.
    if (layout.offset > st.st_size || (st.st_size - layout.offset) / layout.stride < layout.height)
        throw FileError(path, QStringLiteral("The bitmap's pixels end before its last row."));

    try {
        if (!dib.Create(layout.width, layout.height))
            throw FileError(path, QStringLiteral("There is not enough memory for the picture."));
    } catch (const std::overflow_error&) {
        return false; // too large for the buffer: the image readers say so
    }

    if (layout.bytesPerPixel == 3) {
        // The buffer's own layout: the pixels in one read, then upright if stored top-down.
        readAt(fd.get(), path, layout.offset, dib.DIBSectionBitsPtr(),
               layout.stride * layout.height);
        if (layout.topDown)
            flipRows(dib);
        return true;
    }

    // 32 bits: a megabyte of rows at a time, each packed to 24 bits in its place.
    const qint64 rowsAtOnce = std::max<qint64>(1, (qint64(1) << 20) / layout.stride);
    std::vector<quint32> chunk(std::size_t(rowsAtOnce * layout.width));
    quint32 alpha = 0;
    for (qint64 first = 0; first < layout.height; first += rowsAtOnce) {
        const qint64 rows = std::min(rowsAtOnce, layout.height - first);
        readAt(fd.get(), path, layout.offset + first * layout.stride, chunk.data(),
               rows * layout.stride);
        for (qint64 r = 0; r < rows; ++r) {
            const quint32* row = chunk.data() + r * layout.width;
            if (layout.alphaMask != 0)
                for (qint32 x = 0; x < layout.width; ++x)
                    alpha |= row[x];
            const qint64 fileRow = first + r;
            dib.LoadRowBGRX(qint32(layout.topDown ? layout.height - 1 - fileRow : fileRow),
                            reinterpret_cast<const quint8*>(row));
        }
    }
    // Alpha bytes that are all 0 mean no alpha; any other alpha the image readers put on
    // white.
    if (layout.alphaMask != 0 && (alpha & qFromLittleEndian(layout.alphaMask)) != 0) {
        dib.ClearUp();
        return false;
    }
    return true;
}

} // namespace inkwick
