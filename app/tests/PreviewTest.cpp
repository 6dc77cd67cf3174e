// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "app/LivePreview.h"
#include "preview/PreviewClient.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QSplitter>
#include <csignal>

namespace inkwick::test {
namespace {

using PreviewTest = WindowFixture;

// The preview helper runs as the suite does (as root here, with no switch set for the web
// engine), shows the page, and the main window takes no input while the preview is open.
TEST_F(PreviewTest, ShowsTheEntryAndRemovesItsPage) {
    MainWindow& w = startedWindow();
    const qsizetype startMessages = ui.messages.size();
    w.entry().setText(QStringLiteral("<p>Preview me</p>"));
    const QString page = blogFolder + QStringLiteral("/temp.htm");
    PreviewClient& client = w.previewClient();

    bool pageThere = false;
    bool loaded = false;
    QString shownText;
    QString textWhileOpen;
    QObject::connect(&client, &PreviewClient::pageLoaded, &w, [&](bool ok) {
        loaded = ok;
        pageThere = QFile::exists(page);
        QTest::keyClick(&w.entry(), Qt::Key_X);
        textWhileOpen = w.entry().text();
        client.requestText(QStringLiteral("page"));
    });
    QObject::connect(&client, &PreviewClient::textReady, &w,
                     [&](const QString&, const QString& text) {
                         shownText = text;
                         client.closePage();
                     });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &w, [&] {
        ADD_FAILURE() << "the preview never showed the page";
        w.closeFromOutside();
    });
    guard.start(90000);
    w.mnuFilePreview_Click();
    guard.stop();

    EXPECT_TRUE(loaded);
    EXPECT_TRUE(pageThere);
    EXPECT_TRUE(shownText.contains(QStringLiteral("Preview me"))) << shownText.toStdString();
    EXPECT_TRUE(shownText.contains(QStringLiteral("December 2026")));
    EXPECT_EQ(textWhileOpen, QStringLiteral("<p>Preview me</p>"));
    EXPECT_EQ(ui.messages.size(), startMessages);
    EXPECT_FALSE(QFile::exists(page));
    EXPECT_TRUE(w.uploads().lines().isEmpty());
}

// A helper that cannot start, or that dies while its window is open, ends the preview with
// its reason; the entry stays as it was.
TEST_F(PreviewTest, HelperThatFailsLeavesTheEntry) {
    struct Case {
        const char* name;
        bool missing;
        const char* reason;
    };
    for (const Case& c :
         {Case{"missing", true, "could not be started"}, Case{"killed", false, "stopped"}}) {
        SCOPED_TRACE(c.name);
        window.reset();
        ui = ScriptedUi();
        previewProgram = c.missing ? root.filePath(QStringLiteral("no-such-helper")) : QString();
        MainWindow& w = startedWindow();
        const qsizetype startMessages = ui.messages.size();
        w.entry().setText(QStringLiteral("<p>Kept</p>"));
        PreviewClient& client = w.previewClient();
        QObject::connect(&client, &PreviewClient::pageLoaded, &w,
                         [&client] { ::kill(pid_t(client.processId()), SIGKILL); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &w, [&] {
            ADD_FAILURE() << "the preview never ended";
            w.closeFromOutside();
        });
        guard.start(90000);
        w.mnuFilePreview_Click();
        guard.stop();

        EXPECT_EQ(w.entry().text(), QStringLiteral("<p>Kept</p>"));
        ASSERT_EQ(ui.messages.size(), startMessages + 1);
        EXPECT_EQ(ui.messages.back().title, QStringLiteral("Preview"));
        EXPECT_TRUE(
            ui.messages.back().text.startsWith(QStringLiteral("The preview cannot be shown: ")));
        EXPECT_TRUE(ui.messages.back().text.contains(QLatin1String(c.reason)))
            << ui.messages.back().text.toStdString();
        EXPECT_FALSE(QFile::exists(blogFolder + QStringLiteral("/temp.htm")));
    }
}

// The live window follows typing a moment after it stops, and whether it is open is kept; a
// helper left without a window ends and is started again when wanted.
TEST_F(PreviewTest, LiveWindowFollowsTyping) {
    MainWindow& w = startedWindow();
    w.entry().setText(QStringLiteral("<p>First words</p>"));
    PreviewClient& client = w.previewClient();
    QSignalSpy loaded(&client, &PreviewClient::liveLoaded);
    QSignalSpy texts(&client, &PreviewClient::textReady);
    const auto shown = [&]() -> QString {
        texts.clear();
        client.requestText(QStringLiteral("live"));
        if (!texts.wait(30000))
            return QString();
        return texts.takeFirst().at(1).toString();
    };

    QAction* item = w.findChild<QAction*>(QStringLiteral("mnuViewLivePreview"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F9));
    item->trigger();
    ASSERT_TRUE(loaded.wait(90000));
    EXPECT_TRUE(shown().contains(QStringLiteral("First words")));
    EXPECT_EQ(w.settings().GetValue(LivePreview::openKey()), QStringLiteral("1"));

    loaded.clear();
    w.entry().moveCursor(QTextCursor::End);
    QTest::keyClicks(&w.entry(), QStringLiteral(" and more"));
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(shown().contains(QStringLiteral("and more")));

    item->trigger();
    EXPECT_FALSE(w.livePreview().isOpen());
    EXPECT_EQ(w.settings().GetValue(LivePreview::openKey()), QStringLiteral("0"));

    // With no window of it shown for a while the helper ends, which is no failure, and the
    // next live preview starts a new one.
    QSignalSpy failed(&client, &PreviewClient::failed);
    const qint64 helper = client.processId();
    ASSERT_TRUE(client.isRunning());
    client.setIdleExitMs(200);
    item->trigger();
    item->trigger(); // open and closed again: the count starts now
    QTRY_VERIFY_WITH_TIMEOUT(!client.isRunning(), 30000);
    EXPECT_EQ(failed.count(), 0);
    const qsizetype messages = ui.messages.size();
    loaded.clear();
    item->trigger();
    ASSERT_TRUE(loaded.wait(90000));
    EXPECT_NE(client.processId(), helper);
    EXPECT_TRUE(shown().contains(QStringLiteral("and more")));
    EXPECT_EQ(ui.messages.size(), messages);
    EXPECT_EQ(failed.count(), 0);
}

// Embedded beside the entry box (as on X11; the helper here shows its window apart, which the
// program's side does not see): the entry box moves into a splitter with the preview and keeps
// its text and the keyboard; the helper stopping leaves its reason in the pane and the entry as
// it was, the next toggle starts a new helper, and the splitter keeps its sizes.
TEST_F(PreviewTest, EmbeddedPreviewShowsWhyItStoppedAndStartsAgain) {
    MainWindow& w = startedWindow();
    // The window's own live preview has looked at its setting (after the first frame) before
    // this one shares it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    const qsizetype startMessages = ui.messages.size();
    w.entry().setText(QStringLiteral("<p>Kept</p>"));
    EXPECT_EQ(w.findChild<QSplitter*>(), nullptr); // nothing is built before it is opened
    w.activateWindow();
    w.entry().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.entry().hasFocus(); }, 5000));
    PreviewClient& client = w.previewClient();
    // A switch of its own, run as the window's command runs its item.
    QAction item;
    item.setCheckable(true);
    auto* live = new LivePreview(
        client, w, w.settings(), item, [] { return QStringLiteral("<p>Live</p>"); },
        [] { return QUrl(); }, &w.entry());
    QObject::connect(&item, &QAction::triggered, live, &LivePreview::setOpen);
    QSignalSpy loaded(&client, &PreviewClient::liveLoaded);

    live->setOpen(true);
    auto* split = w.findChild<QSplitter*>(QStringLiteral("entrySplit"));
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(split->count(), 2);
    EXPECT_EQ(split->widget(0), &w.entry());
    EXPECT_TRUE(w.entry().isVisible());
    EXPECT_TRUE(w.entry().hasFocus());
    QWidget* pane = split->widget(1);
    auto* reason = pane->findChild<QLabel*>(QStringLiteral("lblLiveReason"));
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_FALSE(reason->isVisible());
    ASSERT_TRUE(loaded.wait(90000));
    // The splitter took the entry box's place, to the foot of the window.
    EXPECT_EQ(split->geometry().bottom(), w.centralWidget()->rect().bottom());
    EXPECT_EQ(split->width(), w.centralWidget()->width());
    split->setSizes({500, 300});
    const QList<int> sizes = split->sizes();
    const QString kept = QStringLiteral("%1 %2").arg(sizes[0]).arg(sizes[1]);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w.settings().GetValue(LivePreview::splitKey()) == kept; }, 5000))
        << w.settings().GetValue(LivePreview::splitKey()).toStdString();

    const qint64 first = client.processId();
    ::kill(pid_t(first), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reason->isVisible(); }, 30000));
    EXPECT_TRUE(reason->text().contains(QLatin1String("stopped"))) << reason->text().toStdString();
    EXPECT_FALSE(live->isOpen());
    EXPECT_FALSE(live->action()->isChecked());
    EXPECT_EQ(w.entry().text(), QStringLiteral("<p>Kept</p>"));
    EXPECT_EQ(ui.messages.size(), startMessages); // the pane tells it, no message box
    EXPECT_EQ(w.settings().GetValue(LivePreview::openKey()), QStringLiteral("1"));

    loaded.clear();
    live->action()->trigger();
    EXPECT_FALSE(reason->isVisible());
    ASSERT_TRUE(loaded.wait(90000));
    EXPECT_NE(client.processId(), first);

    live->setOpen(false);
    EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(w.settings().GetValue(LivePreview::openKey()), QStringLiteral("0"));
    live->setOpen(true);
    EXPECT_EQ(split->sizes(), sizes);
}

} // namespace
} // namespace inkwick::test
