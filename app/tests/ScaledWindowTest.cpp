// SPDX-License-Identifier: GPL-3.0-or-later
// Run on an offscreen screen of 1600 by 1200 pixels at scale factor 2 (800 by 600 in the
// window's own units): the window opens within the screen and every control can be reached.
#include "WindowFixture.h"

#include "app/OptionsDialog.h"
#include "app/QtUi.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>

namespace inkwick::test {
namespace {

using ScaledWindowTest = WindowFixture;

TEST_F(ScaledWindowTest, WindowFitsTheScreenAndShowsEveryControl) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_DOUBLE_EQ(screen->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
    ASSERT_EQ(screen->geometry().size(), QSize(800, 600)) << "run on a 1600x1200 screen";

    MainWindow& w = startedWindow();
    QApplication::processEvents();
    EXPECT_TRUE(screen->availableGeometry().contains(w.frameGeometry()))
        << w.frameGeometry().width() << "x" << w.frameGeometry().height();

    // Every control lies wholly inside the window's area, none under another group.
    const QWidget* central = w.centralWidget();
    const QRect inside = central->rect();
    QList<QWidget*> controls;
    for (QWidget* child : central->findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child) ||
            qobject_cast<QListWidget*>(child) || qobject_cast<QGroupBox*>(child))
            controls << child;
    }
    EXPECT_GE(controls.size(), 30);
    for (const QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_TRUE(control->isVisibleTo(&w));
        const QRect place(control->mapTo(central, QPoint(0, 0)), control->size());
        EXPECT_TRUE(inside.contains(place));
    }
    const QList<QGroupBox*> groups = {
        w.control<QGroupBox>("fraTitles"),     w.control<QGroupBox>("fraSpecial"),
        w.control<QGroupBox>("fraParaFormat"), w.control<QGroupBox>("fraTable"),
        w.control<QGroupBox>("fraPictures"),   w.control<QGroupBox>("fraUpload")};
    for (const QGroupBox* a : groups) {
        for (const QGroupBox* b : groups) {
            if (a != b) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " " << b->objectName().toStdString();
            }
        }
    }

    // The entry box starts below the last group and keeps room for text.
    int rowBottom = 0;
    for (const QGroupBox* group : groups)
        rowBottom = qMax(rowBottom, group->mapTo(central, QPoint(0, group->height())).y());
    EXPECT_GE(w.entry().y(), rowBottom);
    EXPECT_GE(w.entry().height(), 150);
    EXPECT_EQ(w.entry().y() + w.entry().height(), central->height());

    // Every menu title is on the menu bar, within the window.
    for (QAction* menu : w.menuBar()->actions())
        EXPECT_TRUE(w.menuBar()->rect().contains(w.menuBar()->actionGeometry(menu)))
            << menu->text().toStdString();
}

// The dialogs the window opens fit the same screen.
TEST_F(ScaledWindowTest, DialogsFitTheScreen) {
    MainWindow& w = startedWindow();
    OptionsDialog options(w.context(), w.editorLook(), {}, &w);
    options.show();
    QApplication::processEvents();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(options.frameGeometry().width(), available.width());
    EXPECT_LE(options.frameGeometry().height(), available.height())
        << options.frameGeometry().height();
}

// The title prompt has room for its title beside the title bar's buttons and for its text,
// lies on the screen, and stands centred on the main window.
TEST_F(ScaledWindowTest, TitlePromptFitsItsTitleAndTextAndStandsOnTheWindow) {
    MainWindow& w = startedWindow();
    QApplication::processEvents();
    QtUi prompts(&w);
    QRect shown;
    int titleWidth = 0;
    bool textFits = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = dialog->frameGeometry();
        titleWidth = QFontMetrics(dialog->font()).horizontalAdvance(dialog->windowTitle());
        const QLabel* label = dialog->findChild<QLabel*>();
        textFits = label && label->width() >= label->sizeHint().width();
        dialog->reject();
    });
    prompts.prompt(QStringLiteral("New Blog Entry Section"),
                   QStringLiteral("Enter a subtitle for this blog entry:"));
    ASSERT_TRUE(shown.isValid());
    // The title in a bold font of a fifth more, and room for three buttons of the bar.
    EXPECT_GE(shown.width(), titleWidth * 6 / 5 + 3 * 24) << shown.width() << " " << titleWidth;
    EXPECT_TRUE(textFits);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(shown));
    EXPECT_LE((shown.center() - w.frameGeometry().center()).manhattanLength(), 40);
}

} // namespace
} // namespace inkwick::test
