// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/MetadataFilter.h"

#include <array>

namespace inkwick {

namespace {

quint32 be16(const QByteArray& b, qsizetype at) {
    return quint32(quint8(b[at])) << 8 | quint8(b[at + 1]);
}

quint32 be32(const QByteArray& b, qsizetype at) {
    return be16(b, at) << 16 | be16(b, at + 2);
}

// Reads the TIFF structure of an EXIF payload in the byte order it declares.
class TiffReader {
public:
    TiffReader(const QByteArray& bytes, qsizetype start) : m_b(bytes), m_start(start) {}

    bool has(qsizetype offset, qsizetype length) const {
        return offset >= 0 && length >= 0 && m_start + offset + length <= m_b.size();
    }
    quint32 u16(qsizetype offset) const {
        const quint32 a = quint8(m_b[m_start + offset]);
        const quint32 b = quint8(m_b[m_start + offset + 1]);
        return m_bigEndian ? (a << 8 | b) : (b << 8 | a);
    }
    quint32 u32(qsizetype offset) const {
        const quint32 a = u16(offset);
        const quint32 b = u16(offset + 2);
        return m_bigEndian ? (a << 16 | b) : (b << 16 | a);
    }
    bool readOrder() {
        if (!has(0, 8))
            return false;
        const QByteArray order = m_b.mid(m_start, 2);
        if (order == "MM")
            m_bigEndian = true;
        else if (order != "II")
            return false;
        return u16(2) == 42;
    }
    bool bigEndian() const { return m_bigEndian; }

private:
    const QByteArray& m_b;
    qsizetype m_start;
    bool m_bigEndian = false;
};

const QByteArray ExifHead("Exif\0\0", 6);

void put16(QByteArray& b, quint32 v, bool bigEndian) {
    if (bigEndian)
        b.append(char(v >> 8)).append(char(v & 0xff));
    else
        b.append(char(v & 0xff)).append(char(v >> 8));
}

void put32(QByteArray& b, quint32 v, bool bigEndian) {
    put16(b, bigEndian ? v >> 16 : v & 0xffff, bigEndian);
    put16(b, bigEndian ? v & 0xffff : v >> 16, bigEndian);
}

// A whole APP1 segment of EXIF data that holds the orientation and nothing else.
QByteArray orientationOnly(int orientation, bool bigEndian) {
    QByteArray tiff(bigEndian ? "MM" : "II");
    put16(tiff, 42, bigEndian);
    put32(tiff, 8, bigEndian); // the first directory follows the header
    put16(tiff, 1, bigEndian); // one entry
    put16(tiff, 0x0112, bigEndian);
    put16(tiff, 3, bigEndian); // SHORT
    put32(tiff, 1, bigEndian);
    put16(tiff, quint32(orientation), bigEndian);
    put16(tiff, 0, bigEndian);
    put32(tiff, 0, bigEndian); // no further directory: no thumbnail
    QByteArray segment("\xFF\xE1", 2);
    const qsizetype length = 2 + ExifHead.size() + tiff.size();
    segment.append(char(length >> 8)).append(char(length & 0xff));
    return segment + ExifHead + tiff;
}

// The JFIF header with its thumbnail taken out.
QByteArray jfifWithoutThumbnail(const QByteArray& payload) {
    QByteArray segment("\xFF\xE0\x00\x10", 4);
    segment.append(payload.left(12)); // identifier, version, units, densities
    segment.append(2, '\0');          // no thumbnail
    return segment;
}

bool isStandalone(quint8 marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

const QString Damaged =
    QStringLiteral("The JPEG file is damaged: its segments cannot be followed.");
const QString NoImage = QStringLiteral("The JPEG file ends before its image data.");

} // namespace

int MetadataFilter::exifOrientation(const QByteArray& payload) {
    if (!payload.startsWith(ExifHead))
        return 0;
    TiffReader tiff(payload, ExifHead.size());
    if (!tiff.readOrder())
        return 0;
    const qsizetype ifd = tiff.u32(4);
    if (!tiff.has(ifd, 2))
        return 0;
    const quint32 count = tiff.u16(ifd);
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype entry = ifd + 2 + qsizetype(i) * 12;
        if (!tiff.has(entry, 12))
            return 0;
        if (tiff.u16(entry) != 0x0112)
            continue;
        if (tiff.u16(entry + 2) != 3 || tiff.u32(entry + 4) != 1)
            return 0;
        const quint32 value = tiff.u16(entry + 8);
        return value >= 1 && value <= 8 ? int(value) : 0;
    }
    return 0;
}

MetadataFilter::Result MetadataFilter::jpeg(const QByteArray& file) {
    Result result;
    const qsizetype n = file.size();
    if (n < 4 || quint8(file[0]) != 0xFF || quint8(file[1]) != 0xD8) {
        result.fault = Damaged;
        return result;
    }
    QByteArray& out = result.bytes;
    out.reserve(n);
    out.append(file.left(2));
    bool scanned = false;     // a scan has begun: the picture is there, if cut short
    bool orientation = false; // an orientation is written already
    qsizetype pos = 2;
    const auto fail = [&](const QString& why) {
        result.bytes.clear();
        result.removed = false;
        result.fault = why;
        return result;
    };
    while (true) {
        // A marker, after any fill bytes.
        if (pos >= n || quint8(file[pos]) != 0xFF) {
            if (scanned && pos >= n)
                return result; // cut short within a scan: what there is, as it is
            return fail(scanned ? Damaged : (pos >= n ? NoImage : Damaged));
        }
        while (pos < n && quint8(file[pos]) == 0xFF)
            ++pos;
        if (pos >= n)
            return scanned ? result : fail(NoImage);
        const quint8 marker = quint8(file[pos++]);
        if (marker == 0xD9) {
            out.append("\xFF\xD9", 2);
            // Behind the end: a phone's second picture, a video, anything.
            result.removed = result.removed || pos < n;
            return result;
        }
        if (marker == 0xD8 || marker == 0x00)
            return fail(Damaged);
        if (isStandalone(marker)) {
            out.append(char(0xFF)).append(char(marker));
            continue;
        }
        if (pos + 2 > n)
            return scanned ? result : fail(NoImage);
        const qsizetype length = be16(file, pos);
        if (length < 2 || pos + length > n)
            return scanned ? result : fail(length < 2 ? Damaged : NoImage);
        const QByteArray payload = file.mid(pos + 2, length - 2);
        const qsizetype segmentStart = pos - 2;
        const QByteArray segment = file.mid(segmentStart, length + 2);
        pos += length;

        if (marker == 0xE0 && payload.startsWith(QByteArray("JFIF\0", 5)) && payload.size() >= 12) {
            const QByteArray kept = jfifWithoutThumbnail(payload);
            result.removed = result.removed || kept != segment;
            out.append(kept);
        } else if (marker == 0xE1 && payload.startsWith(ExifHead)) {
            const int value = orientation ? 0 : exifOrientation(payload);
            if (value != 0) {
                const QByteArray kept = orientationOnly(value, payload.mid(6, 2) == "MM");
                result.removed = result.removed || kept != segment;
                out.append(kept);
                orientation = true;
            } else {
                result.removed = true;
            }
        } else if ((marker == 0xE2 && payload.startsWith(QByteArray("ICC_PROFILE\0", 12))) ||
                   (marker == 0xEE && payload.startsWith("Adobe"))) {
            out.append(segment); // the colours as the camera meant them
        } else if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE) {
            result.removed = true; // XMP, IPTC, comments, second pictures, makers' own
        } else {
            out.append(segment); // frames, tables, restarts: the picture itself
        }

        if (marker != 0xDA)
            continue;
        // The compressed data of a scan runs to the next marker; a 0xFF in it is followed
        // by 0 or by a restart marker. It is copied as it is.
        scanned = true;
        const qsizetype start = pos;
        while (pos < n) {
            const qsizetype ff = file.indexOf(char(0xFF), pos);
            if (ff < 0 || ff + 1 >= n) {
                pos = n;
                break;
            }
            const quint8 next = quint8(file[ff + 1]);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                pos = ff + 2;
                continue;
            }
            pos = ff;
            break;
        }
        out.append(file.mid(start, pos - start));
        if (pos >= n)
            return result; // no end marker: cut short, kept as it is
    }
}

MetadataFilter::Result MetadataFilter::png(const QByteArray& file) {
    // The ancillary chunks a browser uses to show the picture; every critical chunk stays.
    static const std::array<const char*, 16> kept = {"cHRM", "gAMA", "iCCP", "sBIT", "sRGB", "cICP",
                                                     "mDCv", "cLLi", "bKGD", "hIST", "tRNS", "pHYs",
                                                     "sPLT", "acTL", "fcTL", "fdAT"};
    Result result;
    const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!file.startsWith(signature)) {
        result.fault = QStringLiteral("The file is no PNG picture.");
        return result;
    }
    QByteArray& out = result.bytes;
    out.reserve(file.size());
    out.append(signature);
    qsizetype pos = signature.size();
    while (true) {
        if (pos + 12 > file.size() || be32(file, pos) > quint32(file.size() - pos - 12)) {
            result.bytes.clear();
            result.removed = false;
            result.fault = QStringLiteral("The PNG file is damaged: it ends inside a chunk.");
            return result;
        }
        const qsizetype length = be32(file, pos);
        const QByteArray type = file.mid(pos + 4, 4);
        const qsizetype end = pos + 12 + length;
        const bool critical = (quint8(type[0]) & 0x20) == 0;
        bool keep = critical;
        for (const char* name : kept)
            keep = keep || type == name;
        if (keep)
            out.append(file.mid(pos, end - pos));
        else
            result.removed = true; // text, EXIF, times, makers' own chunks
        pos = end;
        if (type == "IEND") {
            result.removed = result.removed || pos < file.size();
            return result;
        }
    }
}

} // namespace inkwick
