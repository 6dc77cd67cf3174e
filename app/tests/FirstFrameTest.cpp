// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AfterFirstFrame.h"
#include "app/GreyedIconEngine.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace inkwick::test {
namespace {

// Work queued for after the first frame waits for the window to be shown and exposed, runs
// once, and work queued later runs at once. A window that is shown but never exposed gets
// its work a moment later all the same.
TEST(AfterFirstFrameTest, WorkWaitsForTheFirstFrameAndRunsOnce) {
    for (const bool onScreen : {true, false}) {
        SCOPED_TRACE(onScreen ? "exposed" : "never exposed");
        QWidget window;
        window.setAttribute(Qt::WA_DontShowOnScreen, !onScreen);
        AfterFirstFrame after(window);
        int ran = 0;
        after.then([&ran] { ++ran; });
        QApplication::processEvents();
        EXPECT_EQ(ran, 0) << "before the window is shown";
        window.show();
        EXPECT_EQ(ran, 0) << "before the event loop has drawn it";
        if (onScreen) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            EXPECT_TRUE(
                QTest::qWaitFor([&ran] { return ran == 1; }, AfterFirstFrame::unexposedMs / 2))
                << "ran " << ran << " times";
        } else {
            QTest::qWait(AfterFirstFrame::unexposedMs / 2);
            EXPECT_EQ(ran, 0) << "the fallback came too soon";
            EXPECT_TRUE(
                QTest::qWaitFor([&ran] { return ran == 1; }, 3 * AfterFirstFrame::unexposedMs))
                << "ran " << ran << " times";
        }
        EXPECT_TRUE(after.passed());
        int later = 0;
        after.then([&later] { ++later; });
        EXPECT_EQ(later, 1);
        window.hide();
        window.show();
        QTest::qWait(50);
        EXPECT_EQ(ran, 1);
    }
}

// A button's icon made on first use: nothing is made until it is drawn, then once, and the
// drawn picture (and the greyed disabled look) is the made icon's.
TEST(GreyedIconEngineTest, IconMadeOnFirstUseIsMadeOnceWhenFirstDrawn) {
    QPixmap black(16, 16);
    black.fill(Qt::black);
    int made = 0;
    QToolButton button;
    button.setIconSize(QSize(16, 16));
    button.setIcon(GreyedIconEngine::madeOnFirstUse([&made, black] {
        ++made;
        return QIcon(black);
    }));
    const QIcon copy = button.icon();
    EXPECT_FALSE(copy.isNull());
    EXPECT_EQ(made, 0);

    const QImage drawn = copy.pixmap(QSize(16, 16)).toImage();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(qGray(drawn.pixel(8, 8)), 0);
    const QImage disabled = button.icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    const QColor ink = QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
    EXPECT_NEAR(qGray(disabled.pixel(8, 8)), qGray(ink.rgb()), 2) << "greyed like any locked text";
    button.grab();
    EXPECT_EQ(made, 1);
}

} // namespace
} // namespace inkwick::test
