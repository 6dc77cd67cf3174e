// SPDX-License-Identifier: GPL-3.0-or-later
// Correcting a published entry from the main window: the list, the edit in the main editor with
// the new entry set aside, the update, the deletion, and an edit brought back after a crash.
#include "WindowFixture.h"
#include "app/PublishedEntriesDialog.h"
#include "app/WindowPreviews.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace inkwick::test {
namespace {

// Runs the correction of published entries through a main window with a blog folder on disk. One
// helper publishes an entry with a first window and then opens a second with another entry half
// typed; the other presses F6 and works the modal list. The tests then compare the editor, the
// window title and the blog's files before and after an update, a cancel, a deletion and a
// restart. The window, the recorded messages and the folders come from the fixture, and the last
// test needs only the dialog.
class EntryCorrectionTest : public WindowFixture {
protected:
    // A blog with one entry published by an earlier run; this run's new entry is under way.
    MainWindow& windowWithPublishedEntry() {
        {
            // The reference lives in its own block because resetting the window destroys what it
            // refers to.
            MainWindow& first = startedWindow(QStringLiteral("Walk"));
            QTest::keyClicks(&first.entry(), QStringLiteral("A teh walk."));
            QTest::keyClick(&first.entry(), Qt::Key_F3);
            EXPECT_TRUE(first.entryAdded());
            // Shutting down before the reset makes this a normal exit; the crash test leaves this
            // call out on purpose.
            EXPECT_TRUE(first.shutDown(false));
            window.reset();
        }
        ui.messages.clear();
        MainWindow& w = startedWindow(QStringLiteral("Unfinished"));
        QTest::keyClicks(&w.entry(), QStringLiteral("Half written"));
        return w;
    }

    // F6, then in the list: the filter typed, the first entry chosen with the button.
    QStringList choose(MainWindow& w, const QString& filter, const char* button) {
        QStringList listed;
        // Queued before F6 is pressed, so that the event loop runs it while the modal list is
        // open. Queued afterwards, it would come too late if the key press returns only once the
        // list is closed.
        QTimer::singleShot(0, [&listed, filter, button] {
            auto* dialog = qobject_cast<PublishedEntriesDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda, so the caller goes on and gets an empty
            // list.
            ASSERT_NE(dialog, nullptr);
            auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("lstEntries"));
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("txtFilter")), filter);
            // Read after the filter is typed, so only the rows it leaves are returned, as date and
            // title: "Thursday 17th December 2026|Walk".
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                listed << list->topLevelItem(i)->text(0) + QLatin1Char('|') +
                              list->topLevelItem(i)->text(1);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(button)),
                              Qt::LeftButton);
        });
        QTest::keyClick(&w.entry(), Qt::Key_F6);
        // The offscreen platform does not give the window back its activation by itself.
        QApplication::setActiveWindow(&w);
        // Qt matches a window's shortcuts only while that window is active, so a key the test
        // presses next could otherwise be lost.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return listed;
    }
};

TEST_F(EntryCorrectionTest, AnEntryIsCorrectedInTheEditorAndTheNewEntryComesBackUntouched) {
    MainWindow& w = windowWithPublishedEntry();
    const QString unfinished = w.entry().text();
    const QString title = w.windowTitle();
    // Emptied here so that the check on the uploads further down sees only what the correction
    // queued.
    w.uploads().clear();

    EXPECT_EQ(choose(w, QStringLiteral("walk"), "cmdEdit"),
              QStringList{"Thursday 17th December 2026|Walk"});
    // The title comes back as a heading inside the text, so a corrected text has to carry the
    // heading too.
    EXPECT_EQ(w.entry().text(), QStringLiteral("<h4>Walk</h4>\r\n\r\nA teh walk."));
    EXPECT_FALSE(w.entry().isReadOnly());
    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("Inkwick - correcting the entry of Thursday 17th December 2026, "
                             "\"Walk\""));
    QAction* add = w.findChild<QAction*>(QStringLiteral("mnuFileAdd"));
    EXPECT_EQ(add->text(),
              QStringLiteral("&Update Published Entry of Thursday 17th December 2026"));
    EXPECT_TRUE(w.findChild<QAction*>(QStringLiteral("mnuFileCancelEdit"))->isEnabled());
    // The saved entry file keeps the new entry all the while.
    EXPECT_TRUE(read(htmfile()).contains("Half written"));

    w.entry().setText(QStringLiteral("<h4>Walk</h4>\r\n\r\nA the walk."));
    QTest::keyClick(&w.entry(), Qt::Key_F3);
    EXPECT_TRUE(read(blogFolder + QStringLiteral("/index.php")).contains("A the walk."))
        << ui.messageTexts().join('\n').toStdString();
    // With the old spelling gone, the entry was replaced in its place and not added a second time.
    EXPECT_FALSE(read(blogFolder + QStringLiteral("/index.php")).contains("teh"));
    EXPECT_TRUE(read(blogFolder + QStringLiteral("/rss.xml")).contains("A the walk."));
    EXPECT_EQ(w.uploads().lines(), QStringList({"index.php", "rss.xml"}));
    EXPECT_EQ(w.entry().text(), unfinished);
    EXPECT_EQ(w.windowTitle(), title);
    EXPECT_EQ(add->text(), QStringLiteral("&Add Entry to Blog..."));
    EXPECT_FALSE(w.entryAdded()); // the new entry is still to come
}

TEST_F(EntryCorrectionTest, AfterThisRunsEntryTheEditorIsLockedAgainAndCancellingChangesNothing) {
    MainWindow& w = startedWindow(QStringLiteral("Walk"));
    QTest::keyClicks(&w.entry(), QStringLiteral("A teh walk."));
    QTest::keyClick(&w.entry(), Qt::Key_F3);
    ASSERT_TRUE(w.entryAdded());
    // Taken from the editor rather than spelled out: cancelling and updating must both lead back
    // to exactly this text.
    const QString closing = w.entry().text();
    // The whole page is kept, so a cancel that rewrote even one byte would show.
    const QByteArray page = read(blogFolder + QStringLiteral("/index.php"));

    const auto* previews = w.findChild<WindowPreviews*>();
    ASSERT_NE(previews, nullptr);
    EXPECT_EQ(previews->livePage(), WindowPreviews::publishedNote());

    choose(w, QString(), "cmdEdit"); // reached from the locked editor
    EXPECT_FALSE(w.entry().isReadOnly());
    w.entry().setText(QStringLiteral("changed"));
    // The live preview shows the entry being corrected, and the note again once it is done.
    EXPECT_TRUE(previews->livePage().contains(QStringLiteral("changed")));
    w.findChild<QAction*>(QStringLiteral("mnuFileCancelEdit"))->trigger();
    EXPECT_EQ(read(blogFolder + QStringLiteral("/index.php")), page);
    EXPECT_TRUE(w.entry().isReadOnly());
    EXPECT_EQ(w.entry().text(), closing);
    EXPECT_EQ(previews->livePage(), WindowPreviews::publishedNote());

    // The same window opens the entry again, which shows that the cancelled edit left nothing
    // behind that blocks a new one.
    choose(w, QString(), "cmdEdit");
    w.entry().setText(QStringLiteral("<h4>Walk</h4>\r\n\r\nA the walk."));
    QTest::keyClick(&w.entry(), Qt::Key_F3);
    EXPECT_TRUE(read(blogFolder + QStringLiteral("/index.php")).contains("A the walk."));
    EXPECT_TRUE(w.entry().isReadOnly());
    EXPECT_EQ(w.entry().text(), closing);
    // Updating an old entry does not open the way for a second new one, as this run's entry is
    // already published.
    EXPECT_FALSE(w.findChild<QAction*>(QStringLiteral("mnuFileAdd"))->isEnabled());
}

TEST_F(EntryCorrectionTest, ADeletedEntryIsKeptInTheStateFolder) {
    MainWindow& w = windowWithPublishedEntry();
    const QString unfinished = w.entry().text();
    // The answer must be waiting before the button is clicked, because the question is asked while
    // choose() is still running.
    ui.messageAnswers.push_back(MsgResult::Yes);
    choose(w, QString(), "cmdDelete");
    EXPECT_FALSE(read(blogFolder + QStringLiteral("/index.php")).contains("teh walk"));
    const QStringList kept = QDir(root.filePath(QStringLiteral("deleted"))).entryList(QDir::Files);
    // Stops the test here when nothing was kept, since the next line reads the first name.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(read(root.filePath(QStringLiteral("deleted/") + kept[0])).contains("A teh walk."));
    EXPECT_EQ(w.entry().text(), unfinished);
}

TEST_F(EntryCorrectionTest, AnEditACrashInterruptedComesBackAtTheNextStart) {
    MainWindow& w = windowWithPublishedEntry();
    // This text has to outlast two restarts: the normal one below and the crash after it.
    const QString unfinished = w.entry().text();
    EXPECT_TRUE(w.shutDown(false)); // the new entry is in its file
    window.reset();
    ui.messages.clear();
    MainWindow& again = startedWindow();
    choose(again, QString(), "cmdEdit");
    const QString opened = again.entry().text();
    window.reset(); // gone without shutting down, as in a crash

    ui.messages.clear();
    MainWindow& next = startedWindow();
    // An ASSERT because last() must not be called on an empty list.
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.last().text.contains(QLatin1String("is back in the editor")));
    EXPECT_EQ(next.entry().text(), opened);
    // Cancelling the recovered edit brings up the new entry, so the crash cost neither of the two
    // texts.
    next.findChild<QAction*>(QStringLiteral("mnuFileCancelEdit"))->trigger();
    EXPECT_EQ(next.entry().text(), unfinished);
}

TEST(PublishedEntriesDialog, AnEntryThatCannotBeToldApartIsListedWithItsReasonAndNotOffered) {
    PublishedEntry fine;
    fine.date = QStringLiteral("Thursday 17th December 2026");
    fine.title = QStringLiteral("Snow");
    fine.month = QStringLiteral("2026_12");
    // A copy of the good entry, so the month stays the same; the reason set below is what makes it
    // not editable.
    PublishedEntry doubtful = fine;
    doubtful.date = QStringLiteral("Thursday 3rd December 2026");
    doubtful.title.clear();
    doubtful.notEditable =
        QStringLiteral("its end ('</article>') is not found before the next entry");
    PublishedEntriesDialog dialog({fine, doubtful}, nullptr);
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lstEntries"));
    auto* edit = dialog.findChild<QPushButton*>(QStringLiteral("cmdEdit"));
    auto* remove = dialog.findChild<QPushButton*>(QStringLiteral("cmdDelete"));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // No row has been picked yet, so the buttons show that the first entry is current from the
    // start.
    EXPECT_TRUE(edit->isEnabled() && remove->isEnabled());
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(list->topLevelItem(1)->text(3), "Not editable: " + doubtful.notEditable);
    EXPECT_FALSE(edit->isEnabled() || remove->isEnabled());
    // Filtered as typed.
    QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("txtFilter")), "3rd");
    // "3rd" is found in one date only, as the other reads "17th".
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), doubtful.date);
    // The buttons must still follow the entry's state after the filter has rebuilt or narrowed the
    // list.
    EXPECT_FALSE(edit->isEnabled());
}

} // namespace
} // namespace inkwick::test
