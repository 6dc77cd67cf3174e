// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DrawingProgress.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace inkwick::test {
namespace {

// A drawing that takes long is shown in front of the window, modal to it, with what is drawn
// and a Cancel that stops it; once it ends the note goes.
TEST(DrawingProgressTest, ShowsWhatIsDrawnModalToTheWindowAndCancelStopsIt) {
    QWidget window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DrawingProgress progress(window);
    int cancelled = 0;
    progress.begin(QStringLiteral("/home/me/Pictures/chart.emf"), [&] { ++cancelled; });

    QProgressDialog* dialog = progress.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import Image"));
    EXPECT_EQ(dialog->labelText(), QStringLiteral("Drawing the picture chart.emf..."));
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);

    auto* cancel = dialog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);

    progress.end();
    EXPECT_EQ(progress.dialog(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChild<QProgressDialog*>(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    progress.end(); // twice is harmless
}

} // namespace
} // namespace inkwick::test
