// SPDX-License-Identifier: GPL-3.0-or-later
// The peer of the start-up benchmark: a bare Qt main window with six menus and a text box, and
// nothing else, reporting the moment it is first exposed the way the program does. Given a
// file, its text box loads it first.
#include "core/ResidentMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {

class ExposeProbe : public QObject {
public:
    ExposeProbe(QMainWindow& window, const QElapsedTimer& clock)
        : m_window(window), m_clock(clock) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !m_reported && watched == m_window.windowHandle() &&
            m_window.windowHandle()->isExposed()) {
            m_reported = true;
            std::printf("bare window shown after %lld ms, resident %ld kB\n",
                        static_cast<long long>(m_clock.elapsed()), inkwick::residentKiB());
            std::fflush(stdout);
            // Asked for its idle memory too: once it has drawn and settled, as the program is.
            if (qgetenv("INKWICK_STARTUP_PROBE") == "preview")
                QTimer::singleShot(1500, &m_window, [this] {
                    std::printf("bare window idle, resident %ld kB, tree %ld kB\n",
                                inkwick::residentKiB(), inkwick::treeProportionalKiB());
                    std::fflush(stdout);
                    m_window.close();
                });
            else
                QTimer::singleShot(0, &m_window, &QWidget::close);
        }
        return false;
    }

private:
    QMainWindow& m_window;
    const QElapsedTimer& m_clock;
    bool m_reported = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer launched;
    launched.start();
    QApplication app(argc, argv);
    QMainWindow window;
    for (const char* menu : {"&File", "&Edit", "&View", "&Tools", "&Insert", "&Help"}) {
        QMenu* m = window.menuBar()->addMenu(QString::fromLatin1(menu));
        for (int i = 0; i < 4; ++i)
            m->addAction(QStringLiteral("Item %1").arg(i));
    }
    auto* box = new QPlainTextEdit(&window);
    // With a file named, the box starts with its text, as a plain editor opening it would.
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (file.open(QIODevice::ReadOnly))
            box->setPlainText(QString::fromUtf8(file.readAll()));
    }
    window.setCentralWidget(box);
    window.resize(825, 510);
    ExposeProbe probe(window, launched);
    app.installEventFilter(&probe);
    window.show();
    return app.exec();
}
