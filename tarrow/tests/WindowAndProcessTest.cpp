// SPDX-License-Identifier: LGPL-2.1-or-later
#include <tarrow/Tarrow.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace {

using tarrow::Tarrow;

// Counts how often a widget was hidden and shown.
class VisibilityLog : public QObject {
public:
    // The totals only ever rise, so a test reads them as counts since the filter was installed,
    // not as the window's current state.
    int hidden = 0;
    int shown = 0;

protected:
    // Watches without interfering: the base class returns false, so the event still reaches the
    // watched widget after being counted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            ++hidden;
        else if (event->type() == QEvent::Show)
            ++shown;
        return QObject::eventFilter(watched, event);
    }
};

class Icons : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The file object closes at the end of SetUp, which flushes the text to disk before the
        // test body asks for icons.
        QFile file(m_dir.path() + "/notes.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("some notes\n");
    }
    QTemporaryDir m_dir;
};

TEST_F(Icons, ComeAtSixteenAndThirtyTwoPixels) {
    const Tarrow tarrow;
    // Three kinds of name: a file that exists, a folder, and a path with nothing behind it. Even
    // the last must yield an icon.
    const QString names[] = {m_dir.path() + "/notes.txt", m_dir.path(),
                             m_dir.path() + "/not-there.pdf"};
    for (const QString& name : names) {
        const QPixmap small = tarrow.GetSmallIcon(name);
        const QPixmap big = tarrow.GetBigIcon(name);
        ASSERT_FALSE(small.isNull()) << name.toStdString();
        ASSERT_FALSE(big.isNull()) << name.toStdString();
        EXPECT_EQ(small.size(), QSize(16, 16)) << name.toStdString();
        EXPECT_EQ(big.size(), QSize(32, 32)) << name.toStdString();
        // Not an empty square: the icon was drawn into it.
        const QImage image = big.toImage();
        bool drawn = false;
        // Both loop conditions test drawn, so the scan ends at the first pixel that isn't fully
        // transparent.
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) != 0;
        EXPECT_TRUE(drawn) << name.toStdString();
    }
}

TEST(TopMost, SetsAndClearsTheHintAndKeepsTheWindowAsItWas) {
    const Tarrow tarrow;
    for (const bool visible : {true, false}) {
        QWidget window;
        window.setGeometry(123, 145, 321, 211);
        if (visible) {
            window.show();
            QApplication::processEvents();
        }
        const QRect geometry = window.geometry();
        // Each value comes twice, so setting a hint already set and clearing one already cleared
        // are covered as well as the two changes.
        for (const bool top : {true, true, false, false}) {
            tarrow.TopMost(&window, top);
            // In Qt, QWidget::setWindowFlags hides the widget, so visibility and geometry are
            // worth checking after every call, once pending events have been handled.
            QApplication::processEvents();
            EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), top);
            EXPECT_EQ(window.isVisible(), visible);
            EXPECT_EQ(window.geometry(), geometry) << "visible " << visible << " top " << top;
        }
    }
}

TEST(TopMost, ActsOnTheWindowThatHoldsAWidget) {
    QWidget window;
    window.setGeometry(50, 60, 200, 100);
    // The child belongs to window, which deletes it at the end of the test.
    auto* child = new QWidget(&window);
    child->setGeometry(10, 10, 50, 20);
    window.show();
    QApplication::processEvents();
    Tarrow().TopMost(child, true);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The hint goes to the enclosing window; the child must not become a window itself or move
    // within its parent.
    EXPECT_FALSE(child->isWindow());
    EXPECT_EQ(child->geometry(), QRect(10, 10, 50, 20));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), QRect(50, 60, 200, 100));
    Tarrow().TopMost(nullptr, true); // no window: nothing to do
}

class ShellAndWait : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_window.setGeometry(40, 40, 200, 100);
        m_window.show();
        QApplication::processEvents();
        // Installed after the first show has been processed, so the log starts at zero and counts
        // only what a test causes.
        m_window.installEventFilter(&m_log);
    }
    // Members are destroyed in reverse order, m_log before m_window, so the filter is taken off
    // while both still exist.
    void TearDown() override { m_window.removeEventFilter(&m_log); }

    QTemporaryDir m_dir;
    QWidget m_window;
    VisibilityLog m_log;
    const Tarrow m_tarrow{};
};

TEST_F(ShellAndWait, WaitsWithTheWindowHiddenAndShowsItAgain) {
    const QString marker = m_dir.path() + "/done";
    QElapsedTimer timer;
    timer.start();
    // With sh -c, the word after the script becomes $0, so the script writes to the marker path.
    // The sleep comes first: a call that returned early would find no marker.
    m_tarrow.ShellAndWait(&m_window, "/bin/sh -c \"sleep 0.2; echo ok > $0\" " + marker);
    // The script sleeps 200 ms; the bound of 150 leaves room for timer inaccuracy.
    EXPECT_GE(timer.elapsed(), 150);
    EXPECT_TRUE(QFileInfo::exists(marker)) << "returned before the program had ended";
    EXPECT_TRUE(m_window.isVisible());
    EXPECT_EQ(m_log.hidden, 1);
    EXPECT_EQ(m_log.shown, 1);
    EXPECT_EQ(m_window.geometry(), QRect(40, 40, 200, 100));
}

TEST_F(ShellAndWait, SplitsTheCommandLineButRunsNoShell) {
    // A quoted word reaches the program whole.
    m_tarrow.ShellAndWait(&m_window, "/usr/bin/touch \"" + m_dir.path() + "/a b\"");
    EXPECT_TRUE(QFileInfo::exists(m_dir.path() + "/a b"));
    // Splitting inside the quotes would have made touch create a file named "a".
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + "/a"));
    // Shell syntax is only words for the program.
    const QString marker = m_dir.path() + "/injected";
    // The semicolon, touch and the $(...) pieces all become arguments of /bin/true, which ignores
    // them. A shell would have created the marker in two ways.
    m_tarrow.ShellAndWait(&m_window, "/bin/true ; touch " + marker + " $(touch " + marker + ")");
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_TRUE(m_window.isVisible());
}

TEST_F(ShellAndWait, AProgramThatCannotStartIsAnErrorAndTheWindowStays) {
    for (const QString& command : {QString("/nonexistent/program --flag"), QString(""),
                                   QString("   "), m_dir.path() /* a folder is no program */}) {
        try {
            m_tarrow.ShellAndWait(&m_window, command);
            // Reached only when no exception was thrown; the failure is not fatal, so the
            // remaining commands are still tried.
            ADD_FAILURE() << "started: " << command.toStdString();
        } catch (const tarrow::Error& e) {
            EXPECT_EQ(e.number(), 0x8004012Cu);
            EXPECT_EQ(e.description(), "Error starting task");
        }
        EXPECT_TRUE(m_window.isVisible());
        // The log is not reset between commands, so zero here means that no attempt so far has
        // hidden the window, even briefly.
        EXPECT_EQ(m_log.hidden, 0) << command.toStdString();
    }
}

TEST_F(ShellAndWait, AHiddenWindowStaysHidden) {
    m_window.hide();
    // The exit code 3 must not raise an error: an exception escaping here would fail the test.
    m_tarrow.ShellAndWait(&m_window, "/bin/sh -c \"exit 3\"");
    EXPECT_FALSE(m_window.isVisible());
    m_tarrow.ShellAndWait(nullptr, "/bin/sh -c \"exit 0\"");
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Qt needs the application object before any widget or pixmap is made. GoogleTest goes first
    // and removes its own flags from argv, so Qt doesn't see them.
    const QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
