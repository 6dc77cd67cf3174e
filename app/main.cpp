// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"
#include "app/LivePreview.h"
#include "app/MainWindow.h"
#include "app/ModalBoxes.h"
#include "app/QuitSignals.h"
#include "app/RunningCopy.h"
#include "app/SaveOnExit.h"
#include "app/SingleInstance.h"
#include "core/ResidentMemory.h"
#include "editor/EntryEdit.h"
#include "preview/PreviewClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {

// With INKWICK_STARTUP_PROBE set, the program writes how long it took from launch until the
// main window was first shown and how much memory it held then, and then closes as the close
// box would. With the value "preview" it lets the work after the first frame settle, writes
// the memory held then (idle), shows a preview and writes the memory held once that has
// closed. With "helper" it goes on: it writes the memory once the helper has been left without
// a window for longer than it is kept (70 s), and how long the next preview takes, with a new
// helper, and the one after it. With "live" it opens the live preview and, five times, types a
// letter into the entry and writes how long until the live preview shows the new text. Used to
// measure start-up; it changes nothing else.
class StartupProbe : public QObject {
public:
    StartupProbe(inkwick::MainWindow* window, const QElapsedTimer& clock)
        : QObject(window), m_window(window), m_clock(clock) {
        // Exposure reaches the native window, not the widget: watch the whole application.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !m_reported && m_window->windowHandle() &&
            watched == m_window->windowHandle() && m_window->windowHandle()->isExposed()) {
            m_reported = true;
            std::printf("inkwick: main window shown after %lld ms, resident %ld kB\n",
                        static_cast<long long>(m_clock.elapsed()), inkwick::residentKiB());
            std::fflush(stdout);
            const QByteArray probe = qgetenv("INKWICK_STARTUP_PROBE");
            if (probe == "preview" || probe == "helper")
                QTimer::singleShot(settleMs, m_window, [this] { previewOnce(); });
            else if (probe == "live")
                QTimer::singleShot(settleMs, m_window, [this] { typeIntoLive(); });
            else
                QTimer::singleShot(0, m_window, &QWidget::close);
        }
        return false;
    }

private:
    // Long enough for the dictionary, loaded after the first frame, to be in memory.
    static constexpr int settleMs = 1500;

    void previewOnce() {
        std::printf("inkwick: idle, resident %ld kB, tree %ld kB\n", inkwick::residentKiB(),
                    inkwick::treeProportionalKiB());
        std::fflush(stdout);
        inkwick::PreviewClient& client = m_window->previewClient();
        connect(&client, &inkwick::PreviewClient::pageLoaded, &client,
                &inkwick::PreviewClient::closePage);
        const qint64 first = timedPreview();
        std::printf("inkwick: after the preview, resident %ld kB, tree %ld kB, shown in %lld ms\n",
                    inkwick::residentKiB(), inkwick::treeProportionalKiB(),
                    static_cast<long long>(first));
        std::fflush(stdout);
        if (qgetenv("INKWICK_STARTUP_PROBE") != "helper") {
            m_window->close();
            return;
        }
        QTimer::singleShot(inkwick::PreviewClient::idleExitMs + 10000, m_window, [this] {
            std::printf("inkwick: 70 s after the preview, resident %ld kB, tree %ld kB\n",
                        inkwick::residentKiB(), inkwick::treeProportionalKiB());
            const qint64 again = timedPreview();
            const qint64 warm = timedPreview();
            std::printf("inkwick: next preview with a new helper in %lld ms, with it running "
                        "in %lld ms\n",
                        static_cast<long long>(again), static_cast<long long>(warm));
            std::fflush(stdout);
            m_window->close();
        });
    }

    void typeIntoLive() {
        inkwick::PreviewClient& client = m_window->previewClient();
        connect(&client, &inkwick::PreviewClient::liveLoaded, this, [this] { liveShown(); });
        // Open already (as the last run left it), it has shown its page: the typing begins.
        if (m_window->livePreview().isOpen())
            liveShown();
        else
            m_window->livePreview().setOpen(true);
    }

    // The live preview has shown its page: after the page that followed a letter, how long
    // that took; then, a moment later for the page to be drawn, the next letter at the end.
    void liveShown() {
        if (m_typed > 0)
            std::printf("inkwick: live key to text %lld ms\n",
                        static_cast<long long>(m_keyClock.elapsed()));
        std::fflush(stdout);
        if (m_typed++ == 5) {
            m_window->close();
            return;
        }
        QTimer::singleShot(500, m_window, [this] {
            inkwick::EntryEdit& entry = m_window->entry();
            entry.moveCursor(QTextCursor::End);
            m_keyClock.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QCoreApplication::sendEvent(&entry, &press);
            QCoreApplication::sendEvent(&entry, &release);
        });
    }

    // From the command until its page has loaded and closed again.
    qint64 timedPreview() {
        QElapsedTimer clock;
        clock.start();
        m_window->mnuFilePreview_Click();
        return clock.elapsed();
    }

    inkwick::MainWindow* m_window;
    const QElapsedTimer& m_clock;
    bool m_reported = false;
    int m_typed = 0;
    QElapsedTimer m_keyClock;
};

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer launched;
    launched.start();
    // Help, the version and a wrong command line are answered before anything of Qt's GUI
    // exists, so they work without a display.
    const inkwick::CommandLine commandLine = inkwick::CommandLine::parse(argc, argv);
    if (const int status = commandLine.answer(stdout, stderr); status >= 0)
        return status;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("inkwick"));
    QCoreApplication::setOrganizationName(QString());
    // No display name: Qt would append it to every window title, and the titles the program
    // sets are the whole titles.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.inkwick.Inkwick"));
    QCoreApplication::setApplicationVersion(QStringLiteral(INKWICK_VERSION));

    // SIGTERM, SIGINT and SIGHUP end the program from the first box it can show on, each
    // box then counting as cancelled. Until the window exists there is nothing to save.
    inkwick::QuitSignals quitSignals;
    const QMetaObject::Connection beforeWindow =
        QObject::connect(&quitSignals, &inkwick::QuitSignals::quitRequested, &app,
                         [] { inkwick::ModalBoxes::closeAll(); });

    inkwick::SingleInstance instance(inkwick::SingleInstance::defaultLockFile());
    const QString socket = inkwick::RunningCopy::defaultSocketPath();
    if (const auto result = instance.acquire();
        result != inkwick::SingleInstance::Result::Acquired) {
        // The running program brings its window forward, which says more than a box would.
        if (result == inkwick::SingleInstance::Result::Running &&
            inkwick::RunningCopy::callRunning(socket)) {
            std::fprintf(stderr, "inkwick: %s; its window was brought forward\n",
                         qPrintable(instance.message()));
            return 0;
        }
        QMessageBox::warning(nullptr, QStringLiteral("Inkwick"), instance.message());
        return 1;
    }

    inkwick::MainWindow window;
    // A second start calls this one: the window, or the dialog in front of it, comes forward.
    inkwick::RunningCopy runningCopy(socket);
    if (!runningCopy.listen())
        std::fprintf(stderr, "inkwick: a second start cannot bring this window forward: %s\n",
                     qPrintable(runningCopy.error()));
    QObject::connect(&runningCopy, &inkwick::RunningCopy::raiseRequested, &window, [&window] {
        if (window.isMinimized())
            window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        QWidget* front = QApplication::activeModalWidget();
        if (!front)
            front = &window;
        front->show();
        front->raise();
        front->activateWindow();
    });
    // A signal that came in the meantime waits in the event loop of start-up's first box, or
    // of the program, and closes the window there.
    QObject::disconnect(beforeWindow);
    QObject::connect(&quitSignals, &inkwick::QuitSignals::quitRequested, &window,
                     [&window] { window.closeFromOutside(); });
    // The desktop session ending saves like a close; so does any other way out of the loop.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.saveSession(false); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window,
                     [&window] { window.shutDown(false); });
    // A lost display connection ends the program from inside Qt: save on the way out.
    inkwick::SaveOnExit saveOnExit([&window](int status) { window.saveOnExit(status); });
    if (qEnvironmentVariableIsSet("INKWICK_STARTUP_PROBE"))
        new StartupProbe(&window, launched);

    if (!window.startUp())
        return 0;
    return app.exec();
}
