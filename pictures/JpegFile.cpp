#include "pictures/JpegFile.h"

#include "pictures/JpegError.h"
#include "pictures/TurboJpegEncoder.h"
#include "pictures/cDIBSection.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace inkwick {

bool WriteJPEGFile(const cDIBSection& dib, const QString& path, int quality) {
    TurboJpegEncoder encoder;
    return WriteJPEGFile(dib, path, quality, encoder);
}

bool WriteJPEGFile(const cDIBSection& dib, const QString& path, int quality, JpegEncoder& encoder) {
    if (const int rc = encoder.init(); rc != 0)
        throw JpegError(QStringLiteral("Failed to initialise the JPEG library: ") +
                        QString::number(rc));

    const QByteArray native = QFile::encodeName(path);
    struct stat old {};
    const bool replacing = ::stat(native.constData(), &old) == 0 && S_ISREG(old.st_mode);

    // Encoded in memory first and written beside the old file, renamed over it only when
    // complete: a failed encode or write keeps the picture that stood there.
    QByteArray jpeg;
    QString reason;
    if (const int rc = encoder.encode(dib, quality, jpeg, reason); rc != 0)
        throw JpegError(QStringLiteral("Failed to save to JPG ") + QString::number(rc), reason);

    // QSaveFile will not replace a file that its owner may not write, though the folder lets
    // it be renamed over. A read-only picture is made writable for the moment of the save;
    // it gets its own mode back below, or at once when the save fails.
    const bool unlocked = replacing && ::access(native.constData(), W_OK) != 0 &&
                          ::chmod(native.constData(), (old.st_mode & 07777) | S_IWUSR) == 0;
    const auto relock = [&] {
        if (unlocked)
            (void)::chmod(native.constData(), old.st_mode & 07777);
    };

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size()) {
        const QString why = out.errorString();
        const int code = int(out.error());
        out.cancelWriting();
        relock();
        throw JpegError(QStringLiteral("Failed to save to JPG ") + QString::number(code),
                        QStringLiteral("'%1': %2").arg(path, why));
    }
    if (!out.commit()) {
        relock();
        throw JpegError(QStringLiteral("Failed to save to JPG ") +
                            QString::number(int(out.error())),
                        QStringLiteral("'%1': %2").arg(path, out.errorString()));
    }

    if (replacing) {
        // The old file's times, then its mode. Linux cannot set a birth time; the rest
        // carries over. The picture itself is written by now, so a file whose times or
        // mode cannot be set still counts as saved.
        const struct timespec times[2] = {old.st_atim, old.st_mtim};
        (void)::utimensat(AT_FDCWD, native.constData(), times, 0);
        (void)::chmod(native.constData(), old.st_mode & 07777);
    }
    return true;
}

} // namespace inkwick
