// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the main window with a sample entry, or one of its dialogs, into a PNG file, for the
// README and the manual:
//   build/tests/inkwick_screenshot docs/screenshot.png          the main window
//   build/tests/inkwick_screenshot options docs/options.png     a dialog: options, table, find,
//                                                               upload or section (the title
//                                                               prompt)
// tools/screenshots.sh takes all of them on a screen of a fixed size.
#include "app/MainWindow.h"
#include "app/OptionsDialog.h"
#include "app/UploadDialog.h"
#include "editor/EntryEdit.h"
#include "editor/FindReplaceDialog.h"
#include "editor/TableDialog.h"
#include "testsupport/FixedClock.h"
#include "testsupport/ScriptedUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

// Shows the dialog as it first appears and grabs it.
bool grabDialog(QWidget& dialog, const QString& file) {
    dialog.show();
    dialog.adjustSize();
    QApplication::processEvents();
    return dialog.grab().save(file);
}

} // namespace

int main(int argc, char* argv[]) {
    const QString view = argc == 3 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("main");
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr,
                     "usage: inkwick_screenshot [main|options|table|find|upload|section] FILE\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[argc - 1]);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("inkwick"));
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir root;
    const QString blog = root.filePath(QStringLiteral("blog"));
    QDir().mkpath(blog);

    inkwick::test::ScriptedUi ui;
    inkwick::test::FixedClock clock(2026, 12, 17);
    inkwick::MainWindowSetup setup;
    setup.ui = &ui;
    setup.clock = &clock;
    setup.datfile = root.filePath(QStringLiteral("Inkwick.dat"));
    setup.htmfile = root.filePath(QStringLiteral("Inkwick.htm"));
    setup.optionsDialog = [&blog](inkwick::MainWindow& w) {
        w.values().blog = blog;
        w.values().exitUnlessOptionsApplied = false;
    };
    ui.promptAnswers.push_back(QStringLiteral("A walk by the river"));
    inkwick::MainWindow window(setup);
    if (!window.startUp())
        return 1;
    window.entry().insertPlainText(QStringLiteral(
        "<p>The frost had gone by noon, so we walked the long way round to the mill.<br>\r\n"
        "The heron was back on its post, as <b>still</b> as ever.</p>\r\n\r\n"
        "<a href=\"20261217_1.jpg\">\r\n<img src=\"20261217_1t.jpg\" "
        "alt=\"The heron\"></a><br>\r\n<i>The heron</i>\r\n"));
    window.uploads().add(QStringLiteral("20261217_1t.jpg"));
    window.uploads().add(QStringLiteral("20261217_1.jpg"));
    QApplication::processEvents();

    if (view == QLatin1String("main"))
        return window.grab().save(file) ? 0 : 1;
    if (view == QLatin1String("options")) {
        // A blog folder as a reader's own would look, not the temporary one.
        window.values().blog = QStringLiteral("/home/ann/blog");
        window.values().blogfolurl = QStringLiteral("https://blog.example.org");
        window.values().rsstitle = QStringLiteral("Notes from the river");
        inkwick::OptionsDialog dialog(window.context(), window.editorLook(), {}, &window);
        return grabDialog(dialog, file) ? 0 : 1;
    }
    if (view == QLatin1String("table")) {
        inkwick::TableDialog dialog(window.entry(), ui, &window);
        return grabDialog(dialog, file) ? 0 : 1;
    }
    if (view == QLatin1String("find")) {
        inkwick::FindReplaceDialog dialog(window.entry(), ui, &window);
        dialog.txtFind->setText(QStringLiteral("heron"));
        dialog.txtReplace->setText(QStringLiteral("grey heron"));
        return grabDialog(dialog, file) ? 0 : 1;
    }
    if (view == QLatin1String("upload")) {
        // The progress window part way through a run.
        inkwick::UploadDialog dialog(&window);
        dialog.begin(QStringLiteral("ann@example.org:public_html/blog"));
        inkwick::UploadProgress progress;
        progress.currentFile = QStringLiteral("20261217_1.jpg");
        progress.filesDone = 3;
        progress.filesTotal = 9;
        progress.bytesDone = 1'250'000;
        progress.bytesTotal = 3'400'000;
        dialog.showProgress(progress);
        return grabDialog(dialog, file) ? 0 : 1;
    }
    if (view == QLatin1String("section")) {
        // The prompt of a section title, as the program shows it.
        QInputDialog dialog(&window);
        dialog.setWindowTitle(QStringLiteral("New Blog Entry Section"));
        dialog.setLabelText(QStringLiteral("Enter a subtitle for this blog entry:"));
        dialog.setTextValue(QStringLiteral("A walk by the river"));
        return grabDialog(dialog, file) ? 0 : 1;
    }
    std::fprintf(stderr, "inkwick_screenshot: no view '%s'\n", qPrintable(view));
    return 2;
}
