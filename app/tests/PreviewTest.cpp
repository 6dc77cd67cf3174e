#include "WindowFixture.h"

#include "app/frmPreview.h"

#include <QLabel>
#include <QSignalSpy>
#include <QWebEngineView>

namespace inkwick::test {
namespace {

using WindowTest = WindowFixture;

TEST_F(WindowTest, PreviewShowsTheEntryAndRemovesItsPage) {
    frmBlog& w = startedWindow();
    w.txtEntry->setText(QStringLiteral("<p>Preview me</p>"));
    const QString page = blogFolder + QStringLiteral("/temp.htm");

    QString shownText;
    bool pageThere = false;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<frmPreview*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        pageThere = QFile::exists(page);
        auto* view = qobject_cast<QWebEngineView*>(preview->wb1());
        ASSERT_NE(view, nullptr) << preview->viewError().toStdString();
        QSignalSpy loaded(preview, &frmPreview::loadFinished);
        if (loaded.isEmpty())
            loaded.wait(20000);
        view->page()->toPlainText([&](const QString& text) { shownText = text; });
        QTRY_VERIFY_WITH_TIMEOUT(!shownText.isEmpty(), 10000);
        EXPECT_EQ(view->geometry(), preview->rect());
        // Escape closes the window, although the page has the keyboard focus.
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && view->isAncestorOf(focus));
        QTest::keyClick(focus ? focus : view, Qt::Key_Escape);
        if (preview->isVisible()) {
            ADD_FAILURE() << "Escape left the preview open";
            preview->reject();
        }
    });
    w.mnuFilePreview_Click();

    EXPECT_TRUE(pageThere);
    EXPECT_TRUE(shownText.contains(QStringLiteral("Preview me")));
    EXPECT_TRUE(shownText.contains(QStringLiteral("December 2026")));
    EXPECT_FALSE(QFile::exists(page));
    EXPECT_TRUE(w.uploads().lines().isEmpty());
}

// Without its web view module the window still opens and names the reason, instead of
// standing empty.
TEST(PreviewWindowTest, MissingWebViewModuleIsShown) {
    QTemporaryDir folder;
    const QString module = folder.filePath(QStringLiteral("libnot_there.so"));
    frmPreview preview(QUrl::fromLocalFile(folder.filePath(QStringLiteral("temp.htm"))), nullptr,
                       module);
    EXPECT_EQ(preview.wb1(), nullptr);
    auto* reason = preview.findChild<QLabel*>(QStringLiteral("lblViewError"));
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(reason->text().startsWith(QStringLiteral("The preview cannot be shown: ")));
    EXPECT_TRUE(reason->text().contains(QStringLiteral("libnot_there.so")))
        << reason->text().toStdString();
}

} // namespace
} // namespace inkwick::test
