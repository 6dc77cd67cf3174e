// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/helper/PreviewWindow.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <memory>

namespace inkwick::test {
namespace {

class WebEngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "preview_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new WebEngineEnvironment);

QString tallPage(const QString& words) {
    return QStringLiteral("<!DOCTYPE html><html><body><div style=\"height:5000px\">%1</div>"
                          "<p>end</p></body></html>")
        .arg(words);
}

// Waits for the page to stand scrolled down to y.
bool scrolledTo(PreviewWindow& window, qreal y) {
    return QTest::qWaitFor([&] { return PreviewWindow::scrollInCssPixels(*window.wb1()).y() == y; },
                           10000);
}

// The page takes the keyboard, yet Escape still closes the window; an update keeps the place
// the reader had scrolled to.
TEST(PreviewWindowTest, EscapeClosesAndUpdatesKeepTheScrollPosition) {
    PreviewWindow window(QStringLiteral("Live Preview"));
    QSignalSpy loaded(window.wb1(), &QWebEngineView::loadFinished);
    QSignalSpy closed(&window, &PreviewWindow::closed);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.wb1()->objectName(), QStringLiteral("wb1"));

    window.setPageKeepingScroll(tallPage(QStringLiteral("one")), QUrl());
    ASSERT_TRUE(loaded.wait(60000));
    window.wb1()->page()->runJavaScript(QStringLiteral("window.scrollTo(0, 1200);"));
    EXPECT_TRUE(scrolledTo(window, 1200)) << PreviewWindow::scrollInCssPixels(*window.wb1()).y();

    loaded.clear();
    window.setPageKeepingScroll(tallPage(QStringLiteral("two")), QUrl());
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(scrolledTo(window, 1200)) << PreviewWindow::scrollInCssPixels(*window.wb1()).y();

    // A page too large to hand over as text comes from a file, and keeps the place too.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("live.htm")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(tallPage(QStringLiteral("three")).toUtf8());
    file.close();
    loaded.clear();
    window.loadKeepingScroll(QUrl::fromLocalFile(file.fileName()));
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(scrolledTo(window, 1200)) << PreviewWindow::scrollInCssPixels(*window.wb1()).y();

    window.wb1()->setFocus();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && window.wb1()->isAncestorOf(focus));
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(window.isVisible());
}

// What the page's script gives back for an expression, once the page has run it.
QVariant evaluated(PreviewWindow& window, const QString& expression) {
    QVariant result;
    bool done = false;
    window.wb1()->page()->runJavaScript(expression, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 30000))
        ADD_FAILURE() << "the page never ran " << expression.toStdString();
    return result;
}

// An update that changes only what the body holds goes into the page shown, without loading
// it again: the page's own state and the scroll position stay. A page that differs outside
// the body, or one with another base, is loaded whole.
TEST(PreviewWindowTest, AChangeInsideTheBodyIsPutIntoThePageInPlace) {
    PreviewWindow window(QStringLiteral("Live Preview"));
    QSignalSpy loaded(window.wb1(), &QWebEngineView::loadFinished);
    QSignalSpy replaced(&window, &PreviewWindow::bodyReplaced);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QUrl base = QUrl::fromLocalFile(QStringLiteral("/blog/"));
    EXPECT_FALSE(window.replaceBody(tallPage(QStringLiteral("one")), base)); // nothing shown
    window.setPageKeepingScroll(tallPage(QStringLiteral("one")), base);
    ASSERT_TRUE(loaded.wait(60000));
    evaluated(window, QStringLiteral("window.marker = 42; window.scrollTo(0, 1200); true"));
    ASSERT_TRUE(scrolledTo(window, 1200));

    loaded.clear();
    ASSERT_TRUE(window.replaceBody(tallPage(QStringLiteral("two <b>words</b>")), base));
    ASSERT_TRUE(replaced.wait(30000));
    EXPECT_EQ(
        evaluated(window, QStringLiteral("document.body.innerText.includes('two words')")).toBool(),
        true);
    EXPECT_EQ(evaluated(window, QStringLiteral("window.marker")).toInt(), 42); // not reloaded
    EXPECT_TRUE(scrolledTo(window, 1200));
    EXPECT_EQ(loaded.count(), 0);

    QString otherHead = tallPage(QStringLiteral("three"));
    otherHead.replace(QStringLiteral("<html>"),
                      QStringLiteral("<html><head><title>t</title></head>"));
    EXPECT_FALSE(window.replaceBody(otherHead, base));
    EXPECT_FALSE(window.replaceBody(tallPage(QStringLiteral("three")), QUrl()));
    EXPECT_FALSE(window.replaceBody(QStringLiteral("no body at all"), base));
}

} // namespace
} // namespace inkwick::test
