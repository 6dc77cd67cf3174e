// SPDX-License-Identifier: GPL-3.0-or-later
// inkwick-preview: the web engine of Inkwick's previews, in a process of its own. The program
// starts it with a pipe on standard input (commands) and standard output (events), one JSON
// object a line; see PreviewServer.
#include "preview/helper/PreviewServer.h"

#include <QApplication>
#include <cstdio>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// In the sanitizer build: Chromium frees with mismatched sizes and keeps what it allocates
// until the process ends; neither is ours to check.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0:detect_leaks=0";
}
#endif

int main(int argc, char* argv[]) {
    // Chromium refuses to start as root with its sandbox, and would end this process. Root
    // has no sandbox to lose here, so say so and switch it off for this process only.
    if (::geteuid() == 0) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--no-sandbox")) {
            flags += flags.isEmpty() ? "--no-sandbox" : " --no-sandbox";
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        }
        std::fprintf(stderr, "inkwick-preview: running as root, so the web engine runs "
                             "without its sandbox (--no-sandbox)\n");
    }
    // Events get a descriptor of their own; whatever else writes to standard output (the
    // web engine, a library) then lands on the error output and cannot break a message.
    const int events = ::dup(STDOUT_FILENO);
    if (events < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("inkwick-preview");
        return 1;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("inkwick-preview"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.inkwick.Inkwick"));
    // Closing the preview window only hides it: the helper lives until the program goes.
    app.setQuitOnLastWindowClosed(false);
    inkwick::PreviewServer server(STDIN_FILENO, events);
    return app.exec();
}
