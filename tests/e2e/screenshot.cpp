// Draws the main window with a sample entry into a PNG file, for the README and the manual:
//   build/tests/inkwick_screenshot docs/screenshot.png
#include "app/frmBlog.h"
#include "editor/EntryEdit.h"
#include "testsupport/FixedClock.h"
#include "testsupport/ScriptedUi.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char* argv[]) {
    if (argc != 2)
        return 2;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("inkwick"));
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("blog"));

    inkwick::test::ScriptedUi ui;
    inkwick::test::FixedClock clock(2026, 12, 17);
    inkwick::frmBlogSetup setup;
    setup.ui = &ui;
    setup.clock = &clock;
    setup.datfile = root.filePath(QStringLiteral("Inkwick.dat"));
    setup.htmfile = root.filePath(QStringLiteral("Inkwick.htm"));
    setup.optionsDialog = [&root](inkwick::frmBlog& w) {
        w.values().blog = root.filePath(QStringLiteral("blog"));
        w.values().optexit = false;
    };
    ui.promptAnswers.push_back(QStringLiteral("A walk by the river"));
    inkwick::frmBlog window(setup);
    if (!window.startUp())
        return 1;
    window.txtEntry->insertPlainText(QStringLiteral(
        "<p>The frost had gone by noon, so we walked the long way round to the mill.<br>\r\n"
        "The heron was back on its post, as <b>still</b> as ever.</p>\r\n\r\n"
        "<a href=\"20261217_1.jpg\">\r\n<img src=\"20261217_1t.jpg\" border=\"0\" "
        "alt=\"The heron\"></a><br>\r\n<i>The heron</i>\r\n"));
    window.uploads().FTP(QStringLiteral("20261217_1t.jpg"));
    window.uploads().FTP(QStringLiteral("20261217_1.jpg"));
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
