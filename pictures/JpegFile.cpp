// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/JpegFile.h"

#include "core/FileBytes.h"
#include "core/FileError.h"
#include "pictures/JpegError.h"
#include "pictures/JpegStrips.h"
#include "pictures/PendingFile.h"
#include "pictures/PictureBuffer.h"
#include "pictures/TurboJpegEncoder.h"

#include <QByteArray>
#include <QFile>
#include <QFileDevice>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace inkwick {

namespace {

[[noreturn]] void writeFailed(const FileError& e) {
    throw JpegError(QStringLiteral("Failed to save to JPG ") +
                        QString::number(int(QFileDevice::WriteError)),
                    e.message());
}

} // namespace

// The whole file, encoded in memory before anything is written.
QByteArray EncodeJPEG(const PictureBuffer& dib, int quality, JpegEncoder& encoder) {
    if (const int rc = encoder.init(); rc != 0)
        throw JpegError(QStringLiteral("Failed to initialise the JPEG library: ") +
                        QString::number(rc));
    QByteArray jpeg;
    QString reason;
    if (const int rc = encoder.encode(dib, quality, jpeg, reason); rc != 0)
        throw JpegError(QStringLiteral("Failed to save to JPG ") + QString::number(rc), reason);
    return jpeg;
}

bool WriteJPEGFile(const PictureBuffer& dib, const QString& path, int quality) {
    TurboJpegEncoder encoder;
    return WriteJPEGFile(dib, path, quality, encoder);
}

bool WriteJPEGFile(const PictureBuffer& dib, const QString& path, int quality, JpegEncoder& encoder,
                   FileOps& ops) {
    const QByteArray jpeg = EncodeJPEG(dib, quality, encoder);
    const QByteArray native = QFile::encodeName(path);
    struct stat old {};
    const bool replacing = ::stat(native.constData(), &old) == 0 && S_ISREG(old.st_mode);
    try {
        // Beside the old file and renamed over it, its mode kept: a failure keeps it.
        writeFileBytes(jpeg, path, ops);
    } catch (const FileError& e) {
        writeFailed(e);
    }
    if (replacing) {
        // The old file's times. Linux cannot set a birth time; the rest carries over. The
        // picture itself is written by now, so times that cannot be set do not undo that.
        const struct timespec times[2] = {old.st_atim, old.st_mtim};
        (void)::utimensat(AT_FDCWD, native.constData(), times, 0);
    }
    return true;
}

bool WriteNewJPEGFile(const PictureBuffer& dib, const QString& path, int quality,
                      JpegEncoder& encoder, FileOps& ops) {
    return WriteNewJPEGBytes(EncodeJPEG(dib, quality, encoder), path, ops);
}

bool WriteNewJPEGBytes(const QByteArray& jpeg, const QString& path, FileOps& ops) {
    try {
        return writeNewFileBytes(jpeg, path, ops);
    } catch (const FileError& e) {
        writeFailed(e);
    }
}

void WriteJPEGRows(const DirectBitmap& bitmap, PendingFile& file, int quality) {
    // A few threads: a photo is encoded in a fraction of the time, and the person's other
    // work keeps cores of its own.
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
    JpegStrips::write(
        bitmap, quality, threads,
        [&file](const void* bytes, std::size_t size) { return file.write(bytes, size); },
        file.target());
    try {
        file.finish();
    } catch (const FileError& e) {
        writeFailed(e);
    }
}

} // namespace inkwick
