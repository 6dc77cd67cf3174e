// SPDX-License-Identifier: GPL-3.0-or-later
// inkwick-metafile: draws one Windows or enhanced metafile for the program, in a process of
// its own. The metafile libraries read past their buffers, crash and hang on crafted files;
// here that ends this process only, and the program tells the person that the picture
// could not be imported. The process gives itself limits on memory, processor time and
// open files, loads what the drawing needs from files (fonts, Qt's plugins), and then shuts
// itself off from every file, program, socket and other process before it reads a byte of
// the metafile (Sandbox.h); it keeps no file but its standard input, output and error.
#include "pictures/metafile/MetafileDraw.h"
#include "pictures/metafile/MetafileProtocol.h"
#include "pictures/metafile/Sandbox.h"

#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

using namespace inkwick;
namespace protocol = inkwick::metafileprotocol;

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

int refuse(const QString& reason) {
    const QByteArray line = reason.toUtf8() + '\n';
    (void)writeAll(STDOUT_FILENO, line.constData(), line.size());
    return protocol::Refused;
}

int run(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "wmf") != 0 && std::strcmp(argv[1], "emf") != 0)) {
        std::fputs("usage: inkwick-metafile wmf|emf < metafile > pixels\n", stderr);
        return protocol::Usage;
    }
    const MetafileKind kind = argv[1][0] == 'w' ? MetafileKind::Wmf : MetafileKind::Emf;

    // Only what Qt has to say before it dies; its warnings about what the sandbox refuses
    // would only clutter the program's output.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "inkwick-metafile: %s\n", qPrintable(text));
    });
    // Text in a metafile needs fonts, and fonts need a GUI application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    // Everything the drawing reads from files is read now: from here on there are none.
    MetafileDraw drawing(kind);
    const QString shut = sandbox::lockDown();
    if (!shut.isEmpty())
        return refuse(shut);

    const sandbox::GuardedInput input(STDIN_FILENO, protocol::MaxInputBytes);
    if (!input.error().isEmpty())
        return refuse(input.error());
    const DrawnMetafile drawn = drawing.draw(input.data(), input.size());
    if (drawn.image.isNull())
        return refuse(drawn.reason);

    const QImage& image = drawn.image;
    char header[protocol::HeaderSize];
    std::memcpy(header, protocol::Magic, 4);
    const quint32 size[2] = {quint32(image.width()), quint32(image.height())};
    std::memcpy(header + 4, size, sizeof size);
    if (!writeAll(STDOUT_FILENO, header, sizeof header))
        return 1;
    for (int y = 0; y < image.height(); ++y)
        if (!writeAll(STDOUT_FILENO, reinterpret_cast<const char*>(image.constScanLine(y)),
                      qint64(image.width()) * 4))
            return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    sandbox::closeInheritedFiles();
    sandbox::applyLimits();
    const int rc = run(argc, argv);
    // Straight out: nothing is left to write, and the leak check that sanitizer builds run
    // at exit needs to trace this process, which the filter forbids.
    std::fflush(stderr);
    ::_exit(rc);
}
