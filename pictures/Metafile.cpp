// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/Metafile.h"

#include "core/FileError.h"
#include "pictures/metafile/MetafileProtocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace inkwick {

namespace protocol = metafileprotocol;

namespace {

// The reason the drawing process gave: one line of its text, kept short.
QString reasonFrom(const QByteArray& out) {
    // Cutting to 400 bytes before decoding keeps the work small however much the process wrote.
    // Only the text before the first line break is used, and blank text falls back to the general
    // sentence.
    QString reason = QString::fromUtf8(out.left(400)).section(QLatin1Char('\n'), 0, 0).trimmed();
    reason.truncate(200);
    return reason.isEmpty() ? QStringLiteral("The metafile could not be drawn.") : reason;
}

// Reads the process's output as a magic mark, then width and height from byte 4 in the machine's
// own byte order, then the pixels row by row. A null image means the output was not acceptable,
// and draw() turns that into a FileError.
QImage pictureFrom(const QByteArray& out) {
    if (out.size() < protocol::HeaderSize ||
        std::memcmp(out.constData(), protocol::Magic, sizeof protocol::Magic) != 0)
        return QImage();
    quint32 size[2];
    std::memcpy(size, out.constData() + 4, sizeof size);
    const qint64 w = size[0], h = size[1];
    // The size is checked before it is multiplied, and the length must match exactly: a 10 × 5
    // picture needs the header plus 200 bytes. The copying loop below relies on this, as it has no
    // bounds check of its own.
    if (!protocol::isDrawnSize(w, h) || out.size() != protocol::HeaderSize + w * h * 4)
        return QImage();
    QImage image(int(w), int(h), QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    const auto* in = reinterpret_cast<const quint32*>(out.constData() + protocol::HeaderSize);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = *in++ | 0xff000000u; // opaque, whatever came
    }
    return image;
}

} // namespace

QString MetafileDrawer::defaultProgram() {
    // Also without an application object (tools, tests): the running program's own folder.
    const QString bin = QCoreApplication::instance()
                            ? QCoreApplication::applicationDirPath()
                            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    // The ".." is removed from the text of the path without asking the file system: /usr/bin with
    // the library folder lib gives /usr/lib/inkwick/inkwick-metafile.
    return QDir::cleanPath(bin + QStringLiteral("/../" INKWICK_LIBDIR "/inkwick/inkwick-metafile"));
}

QImage MetafileDrawer::draw(const QByteArray& bytes, bool wmf, const QString& file) const {
    if (bytes.size() > protocol::MaxInputBytes)
        throw FileError(file, QStringLiteral("The metafile is larger than %1 MB.")
                                  .arg(protocol::MaxInputBytes >> 20));

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments +
                         QStringList{wmf ? QStringLiteral("wmf") : QStringLiteral("emf")});
    // Its diagnostics go where the program's own go, unread, so they cannot fill memory.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QDeadlineTimer deadline(timeoutMs);
    process.start();
    if (!process.waitForStarted(std::max(1, int(deadline.remainingTime()))))
        throw FileError(file, QStringLiteral("The program that draws metafiles could not be "
                                             "started: %1 (%2)")
                                  .arg(process.errorString(), program));
    process.write(bytes);
    process.closeWriteChannel();

    // Read as it comes, never more than a picture can be, and never longer than allowed.
    const qint64 most = protocol::HeaderSize + protocol::MaxPixels * 4;
    QByteArray out;
    bool timedOut = false, tooMuch = false, cancelled = false;
    if (wait) {
        // The window goes on meanwhile: the event loop runs until the drawing ends. For the
        // first moment without the person's keys and clicks, which wait for it to end; past
        // that the wait is shown, in front of the window, with a way to stop it.
        QEventLoop loop;
        bool ended = false;
        const auto end = [&](bool* why) {
            if (why)
                *why = true;
            ended = true;
            loop.quit();
        };
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
            out += process.readAllStandardOutput();
            if (out.size() > most)
                end(&tooMuch);
        });
        QObject::connect(&process, &QProcess::finished, &loop, [&] { end(nullptr); });
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] { end(&timedOut); });
        limit.start(std::max<qint64>(1, deadline.remainingTime()));
        QTimer quiet;
        quiet.setSingleShot(true);
        bool quietOver = false;
        QObject::connect(&quiet, &QTimer::timeout, &loop, [&] {
            quietOver = true;
            loop.quit();
        });
        quiet.start(quietMs);
        // A process that has ended is only noticed by the event loop, so it still runs here.
        // A loop left otherwise was ended from outside (the program is closing): the import
        // ends as if cancelled.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!ended && !quietOver)
            cancelled = true;
        if (!ended && !cancelled) {
            wait->begin(file, [&] { end(&cancelled); });
            loop.exec();
            wait->end();
            if (!ended)
                cancelled = true;
        }
        if (!timedOut && !tooMuch && !cancelled)
            process.waitForFinished(5000); // it has ended
    } else {
        while (process.state() != QProcess::NotRunning) {
            if (deadline.hasExpired()) {
                timedOut = true;
                break;
            }
            process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 200)));
            out += process.readAllStandardOutput();
            if (out.size() > most) {
                tooMuch = true;
                break;
            }
        }
    }
    if (timedOut || tooMuch || cancelled) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (cancelled)
        throw DrawingWait::Cancelled();
    out += process.readAllStandardOutput();

    if (timedOut)
        throw FileError(file, QStringLiteral("Drawing the metafile took longer than %1 seconds "
                                             "and was stopped.")
                                  .arg(timeoutMs / 1000.0));
    if (tooMuch || out.size() > most)
        throw FileError(file, QStringLiteral("The metafile could not be drawn: the drawing "
                                             "gave more than any picture holds."));
    if (process.exitStatus() != QProcess::NormalExit)
        throw FileError(file, QStringLiteral("The metafile could not be drawn: the drawing "
                                             "crashed or went over its limits."));
    if (process.exitCode() == protocol::Refused)
        throw FileError(file, reasonFrom(out));
    if (process.exitCode() != 0)
        throw FileError(file, QStringLiteral("The metafile could not be drawn: the drawing "
                                             "failed with code %1.")
                                  .arg(process.exitCode()));
    QImage image = pictureFrom(out);
    if (image.isNull())
        throw FileError(file, QStringLiteral("The metafile could not be drawn: the drawing "
                                             "gave no usable picture."));
    return image;
}

QImage renderWmf(const QByteArray& bytes, const QString& file, DrawingWait* wait) {
    MetafileDrawer drawer;
    drawer.wait = wait;
    return drawer.draw(bytes, true, file);
}

QImage renderEmf(const QByteArray& bytes, const QString& file, DrawingWait* wait) {
    MetafileDrawer drawer;
    drawer.wait = wait;
    return drawer.draw(bytes, false, file);
}

} // namespace inkwick
