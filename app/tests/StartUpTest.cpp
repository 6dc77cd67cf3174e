// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "app/AfterFirstFrame.h"
#include "app/LivePreview.h"
#include "app/ModalBoxes.h"
#include "app/QtUi.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "app/WritingAids.h"
#include "core/BlogFolderLock.h"
#include "core/EntryFile.h"
#include "core/FileOps.h"
#include "editor/SpellCheck.h"
#include "publish/Transaction.h"
#include "settings/SettingsFile.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QSysInfo>
#include <QToolButton>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace inkwick::test {
namespace {

using StartUpTest = WindowFixture;

SettingsFile savedSettings(const QString& datfile) {
    SettingsFile settings;
    settings.LoadFile(datfile);
    return settings;
}

TEST_F(StartUpTest, FirstRunCancelledEndsAndSavesWithoutBlogKeys) {
    write(htmfile(), "draft from before");
    MainWindow& w = makeWindow();
    EXPECT_FALSE(w.startUp());

    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Blog Folder Required"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(optionsOpened, 1);
    EXPECT_FALSE(w.isVisible());
    // The settings are written, but nothing that would make the next start skip the question.
    const SettingsFile saved = savedSettings(datfile());
    EXPECT_TRUE(saved.contains(QStringLiteral("shortdate")));
    for (const char* key : {"blog", "css", "blogfolurl", "ext", "index"})
        EXPECT_FALSE(saved.contains(QLatin1String(key))) << key;
    // The entry was never loaded, so the saved one survives.
    EXPECT_EQ(read(htmfile()), QByteArray("draft from before"));
}

TEST_F(StartUpTest, MissingBlogFolderAsksAgainAndConfirmingBeginsANewEntry) {
    {
        SettingsFile settings;
        settings.SetValue(QStringLiteral("blog"), root.filePath(QStringLiteral("gone")));
        settings.SaveFile(datfile());
    }
    optionsAnswer = blogFolder;
    ui.promptAnswers.push_back(QStringLiteral("Fish & chips"));
    MainWindow& w = makeWindow();
    ASSERT_TRUE(w.startUp());

    EXPECT_EQ(ui.messages.at(0).title, QStringLiteral("Blog Folder Required"));
    EXPECT_EQ(w.session().shortdate, QStringLiteral("20261217"));
    EXPECT_EQ(w.entry().text(), QStringLiteral("<h4>Fish &amp; chips</h4>\r\n\r\n"));
    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("Inkwick - Thursday 17th December 2026 (20261217) - 2026_12"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.entry().hasFocus() || QApplication::focusWidget() == nullptr);
}

// A blog folder stored as a relative path by an earlier version is looked up under the home
// folder and offered, filled in; a cancel stores nothing new.
TEST_F(StartUpTest, ARelativeBlogFolderUnderTheHomeFolderIsOffered) {
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(root.path()));
    QDir(blogFolder).mkpath(QStringLiteral("."));
    for (const bool accepted : {false, true}) {
        SCOPED_TRACE(accepted ? "accepted" : "cancelled");
        {
            SettingsFile settings;
            settings.SetValue(QStringLiteral("blog"), QStringLiteral("blog"));
            settings.SaveFile(datfile());
        }
        ui.messages.clear();
        optionsAnswer = accepted ? blogFolder : QString();
        ui.promptAnswers = {QStringLiteral("Sub")};
        MainWindow& w = makeWindow();
        EXPECT_EQ(w.startUp(), accepted);
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Blog Folder Required"));
        EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("'blog'")))
            << ui.messages[0].text.toStdString();
        EXPECT_TRUE(ui.messages[0].text.contains(blogFolder));
        EXPECT_EQ(offeredBlog, blogFolder);
        if (!accepted) {
            window.reset();
            EXPECT_NE(savedSettings(datfile()).GetValue(QStringLiteral("blog")), blogFolder);
        } else {
            EXPECT_EQ(w.values().blog, blogFolder);
        }
        window.reset();
    }
    qputenv("HOME", home);
}

struct RestoreCase {
    const char* name;
    const char* shortdate;
    QByteArray saved;
    bool expectNew;
};

// A non-empty unfinished entry is always continued under its own date; an empty one is
// replaced by a new entry only on a later day.
TEST_F(StartUpTest, RestoresOrBeginsTheEntry) {
    const RestoreCase cases[] = {
        {"earlier day, text", "20261201", "kept <b>text</b>", false},
        {"earlier day, empty", "20261201", "", true},
        {"today, empty", "20261217", "", false},
        {"no entry under way", "new", "old text", true},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(blogFolder).mkpath(QStringLiteral("."));
        {
            SettingsFile settings;
            settings.SetValue(QStringLiteral("blog"), blogFolder);
            settings.SetValue(QStringLiteral("shortdate"), QString::fromLatin1(c.shortdate));
            settings.SetValue(QStringLiteral("ld(0)"), QStringLiteral("Tuesday 1"));
            settings.SetValue(QStringLiteral("ld(1)"), QStringLiteral("st"));
            settings.SetValue(QStringLiteral("blogmonthfull"), QStringLiteral("December 2026"));
            settings.SetValue(QStringLiteral("blogmonth"), QStringLiteral("2026_12"));
            settings.SaveFile(datfile());
        }
        write(htmfile(), c.saved);
        ui.prompts.clear();
        ui.promptAnswers = {QStringLiteral("Sub")};
        MainWindow& w = makeWindow();
        ASSERT_TRUE(w.startUp());
        if (c.expectNew) {
            EXPECT_EQ(ui.prompts.size(), 1);
            EXPECT_EQ(w.session().shortdate, QStringLiteral("20261217"));
            EXPECT_EQ(w.entry().text(), QStringLiteral("<h4>Sub</h4>\r\n\r\n"));
        } else {
            EXPECT_TRUE(ui.prompts.isEmpty());
            EXPECT_EQ(w.session().shortdate, QString::fromLatin1(c.shortdate));
            EXPECT_EQ(w.entry().text(), QString::fromUtf8(c.saved));
            EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("(%1)").arg(c.shortdate)));
        }
        window.reset();
    }
}

// A crash in the middle of Add Entry: the next start completes it (the blog folder, the
// upload list, the stored month and a new entry under way agree), says so, and removes the
// temporary files that writes left in the blog, config and state folders.
TEST_F(StartUpTest, AnInterruptedAddEntryIsCompletedAndLeftoversRemoved) {
    QDir(blogFolder).mkpath(QStringLiteral("."));
    {
        SettingsFile settings;
        settings.SetValue(QStringLiteral("blog"), blogFolder);
        settings.SetValue(QStringLiteral("shortdate"), QStringLiteral("20261217"));
        settings.SetValue(QStringLiteral("lastblogmonth"), QStringLiteral("2026_11"));
        settings.SaveFile(datfile());
    }
    write(htmfile(), "<p>published already</p>");
    {
        Transaction t(blogFolder, FileOps::system());
        t.write(QStringLiteral("index.php"), "<!--New blog entry--><p>published already</p>");
        t.setNote(QStringLiteral("title"), QStringLiteral("Thursday 17th December 2026"));
        t.setNote(QStringLiteral("month"), QStringLiteral("2026_12"));
        t.setNote(QStringLiteral("uploads"), QStringLiteral("index.php\nrss.xml"));
        t.commit(); // and the program dies before the settings are saved
    }
    const QStringList leftovers = {root.filePath(".inkwick-Inkwick.dat.abcdef.tmp"),
                                   root.filePath(".inkwick-Inkwick.htm.abcdef.tmp"),
                                   blogFolder + "/.inkwick-rss.xml.abcdef.tmp"};
    for (const QString& file : leftovers)
        write(file, "half written");
    ui.promptAnswers = {QStringLiteral("Next")};

    MainWindow& w = makeWindow();
    ASSERT_TRUE(w.startUp());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Add Entry to Blog"));
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("It has now been added")));
    EXPECT_EQ(w.entry().text(), QStringLiteral("<h4>Next</h4>\r\n\r\n"));
    for (const QString& file : leftovers)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(blogFolder + "/" + Transaction::journalLeaf()));
    const SettingsFile saved = savedSettings(datfile());
    EXPECT_EQ(saved.GetValue(QStringLiteral("lastblogmonth")), QStringLiteral("2026_12"));
    EXPECT_EQ(saved.GetValue(QStringLiteral("shortdate")), QStringLiteral("new"));
    EXPECT_EQ(saved.GetValue(QStringLiteral("Uploads")), QStringLiteral("2"));
    EXPECT_EQ(w.uploads().lines(), (QStringList{"index.php", "rss.xml"}));
}

// Loading the saved entry is no edit of the person's, so Ctrl+Z cannot empty it; a draft that
// cannot be read is kept aside under its own name and the run goes on, saving what is typed.
TEST_F(StartUpTest, RestoredEntryIsNoUndoStepAndAnUnreadableOneIsKeptAside) {
    QDir(blogFolder).mkpath(QStringLiteral("."));
    {
        SettingsFile settings;
        settings.SetValue(QStringLiteral("blog"), blogFolder);
        settings.SetValue(QStringLiteral("shortdate"), QStringLiteral("20261201"));
        settings.SaveFile(datfile());
    }
    write(htmfile(), "kept text");
    {
        MainWindow& w = makeWindow();
        ASSERT_TRUE(w.startUp());
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.entry().setFocus();
        QTest::keyClick(&w.entry(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.entry().text(), QStringLiteral("kept text"));
        w.close();
        window.reset();
    }

    // A folder where the saved entry should be: it cannot be read as a file.
    QFile::remove(htmfile());
    ASSERT_TRUE(QDir().mkpath(htmfile()));
    write(htmfile() + QStringLiteral("/inside"), "the person's own file");
    ui.messages.clear();
    ui.promptAnswers = {QStringLiteral("Sub")};
    MainWindow& w = makeWindow();
    ASSERT_TRUE(w.startUp());
    ASSERT_EQ(ui.messages.size(), 1);
    const QString kept = htmfile() + QStringLiteral(".unreadable-20261217-214107");
    EXPECT_TRUE(ui.messages[0].text.contains(kept)) << ui.messages[0].text.toStdString();
    EXPECT_EQ(read(kept + QStringLiteral("/inside")), QByteArray("the person's own file"));
    // The entry of a later day was empty, so a new one began; closing saves it.
    EXPECT_EQ(w.entry().text(), QStringLiteral("<h4>Sub</h4>\r\n\r\n"));
    w.close();
    EXPECT_EQ(read(htmfile()), QByteArray("<h4>Sub</h4>\r\n\r\n"));
}

// A draft whose bytes are not UTF-8 keeps them in a file of its own, and the person sees
// each of those bytes as its Latin-1 character; the text is saved as UTF-8 from then on.
TEST_F(StartUpTest, DraftThatIsNotUtf8IsKeptAsideAndShownAsLatin1) {
    QDir(blogFolder).mkpath(QStringLiteral("."));
    {
        SettingsFile settings;
        settings.SetValue(QStringLiteral("blog"), blogFolder);
        settings.SetValue(QStringLiteral("shortdate"), QStringLiteral("20261201"));
        settings.SaveFile(datfile());
    }
    const QByteArray original("caf\xe9 <b>cr\xe8me</b> \xe2\x82\xac");
    const QString shown = QStringLiteral("caf\u00e9 <b>cr\u00e8me</b> \u20ac");
    write(htmfile(), original);
    const QString kept = htmfile() + QStringLiteral(".unreadable-20261217-214107");
    {
        MainWindow& w = makeWindow();
        ASSERT_TRUE(w.startUp());
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].text.contains(kept)) << ui.messages[0].text.toStdString();
        EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("not UTF-8")));
        EXPECT_EQ(w.entry().text(), shown);
        EXPECT_EQ(read(kept), original);
        w.close();
        EXPECT_EQ(read(htmfile()), shown.toUtf8());
        EXPECT_EQ(read(kept), original);
        window.reset();
    }
    ui.messages.clear();
    MainWindow& w = makeWindow();
    ASSERT_TRUE(w.startUp());
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(w.entry().text(), shown);
}

// The draft is saved at once, with its dates, before the commands that could end the run or
// replace the entry; a save that fails shows in the status bar, never in a box, until one works.
TEST_F(StartUpTest, DraftIsSavedBeforeCommandsAndAFailureShowsInTheStatusBar) {
    MainWindow& w = startedWindow(QStringLiteral("Day"));
    const QLabel* problem = w.findChild<QLabel*>(QStringLiteral("lblDraftProblem"));
    ASSERT_TRUE(problem);
    EXPECT_FALSE(w.statusBar()->isVisible());
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"picture from a file",
         [&] { QTest::mouseClick(w.control<QToolButton>("cmdImage"), Qt::LeftButton); }},
        {"options", [&] { QTest::keyClick(&w.entry(), Qt::Key_F12); }},
        {"new",
         [&] {
             ui.promptAnswers.push_back(QStringLiteral("Next"));
             QTest::keyClick(&w.entry(), Qt::Key_N, Qt::ControlModifier);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        w.entry().moveCursor(QTextCursor::End);
        QTest::keyClicks(&w.entry(), QStringLiteral("typed"));
        const QString typed = w.entry().text();
        step.run();
        EXPECT_EQ(readEntryFile(htmfile()), typed);
        // Saved with the dates New gave it, or the next start would not continue it.
        EXPECT_EQ(savedSettings(datfile()).GetValue(QStringLiteral("shortdate")),
                  QStringLiteral("20261217"));
    }

    // A folder in the way of the entry file.
    ui.messages.clear();
    QFile::remove(htmfile());
    ASSERT_TRUE(QDir().mkpath(htmfile()));
    QTest::keyClicks(&w.entry(), QStringLiteral(" more"));
    QTest::keyClick(&w.entry(), Qt::Key_F12);
    EXPECT_TRUE(w.statusBar()->isVisible());
    EXPECT_TRUE(problem->text().startsWith(
        QStringLiteral("The entry could not be saved: '%1': ").arg(htmfile())))
        << problem->text().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty());

    ASSERT_TRUE(QDir().rmdir(htmfile()));
    QTest::keyClick(&w.entry(), Qt::Key_F12);
    EXPECT_FALSE(w.statusBar()->isVisible());
    EXPECT_EQ(readEntryFile(htmfile()), w.entry().text());
}

// The close box and "Save and Exit" save the same: the entry, its dates and the settings.
TEST_F(StartUpTest, CloseBoxAndSaveAndExitSaveTheSame) {
    QByteArray files[2][2];
    for (int way = 0; way < 2; ++way) {
        QFile::remove(datfile());
        QFile::remove(htmfile());
        MainWindow& w = startedWindow(QStringLiteral("Day"));
        w.entry().insertPlainText(QStringLiteral("caf\u00e9 text"));
        w.uploads().add(QStringLiteral("rss.xml"));
        if (way == 0)
            w.close();
        else
            w.control<QAction>("mnuFileExit")->trigger();
        EXPECT_FALSE(w.isVisible());
        files[way][0] = read(datfile());
        files[way][1] = read(htmfile());
        window.reset();
    }
    EXPECT_EQ(files[0][0], files[1][0]);
    EXPECT_EQ(files[0][1], files[1][1]);
    EXPECT_EQ(readEntryFile(htmfile()), QStringLiteral("<h4>Day</h4>\r\n\r\ncaf\u00e9 text"));
    const SettingsFile saved = savedSettings(datfile());
    EXPECT_EQ(saved.GetValue(QStringLiteral("Upload1")), QStringLiteral("rss.xml"));
    EXPECT_EQ(saved.GetValue(QStringLiteral("shortdate")), QStringLiteral("20261217"));
}

// A close whose save fails asks first: the window holds the only copy of the entry. No keeps
// it open with the text, and a later close saves; Yes closes without it.
TEST_F(StartUpTest, ACloseWhoseSaveFailsAsksBeforeTheEntryIsLost) {
    MainWindow& w = startedWindow(QStringLiteral("Day"));
    w.entry().insertPlainText(QStringLiteral("only here"));
    const QString text = w.entry().text();
    QFile::remove(htmfile());
    ASSERT_TRUE(QDir().mkpath(htmfile())); // a folder in the way of the entry file
    ui.messages.clear();
    ui.messageAnswers = {MsgResult::No};
    w.close();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(
        QStringLiteral("The entry could not be saved: '%1': ").arg(htmfile())))
        << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.messages[0].text.endsWith(
        QStringLiteral("\r\n\r\nClose Inkwick anyway? What could not be saved is lost.")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.entry().text(), text);

    ASSERT_TRUE(QDir().rmdir(htmfile()));
    w.control<QAction>("mnuFileExit")->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(readEntryFile(htmfile()), text);
    window.reset();

    MainWindow& again = startedWindow(QStringLiteral("Day"));
    QFile::remove(htmfile());
    ASSERT_TRUE(QDir().mkpath(htmfile()));
    ui.messageAnswers = {MsgResult::Yes};
    again.close();
    EXPECT_FALSE(again.isVisible());
    ASSERT_TRUE(QDir().rmdir(htmfile()));
}

TEST_F(StartUpTest, ClosingFromOutsideCancelsOpenDialogsAndSaves) {
    // The table builder, and the find dialog that shut-down destroys, open when the request
    // comes.
    for (Qt::Key key : {Qt::Key_T, Qt::Key_F}) {
        SCOPED_TRACE(key == Qt::Key_T ? "table" : "find");
        QFile::remove(datfile());
        QFile::remove(htmfile());
        MainWindow& w = startedWindow(QStringLiteral("Day"));
        // Close from outside as soon as the dialog stands, however long it takes to come.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &w, [&w, &poll] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != &w) {
                poll.stop();
                w.closeFromOutside();
            }
        });
        poll.start(10);
        QTest::keyClick(&w.entry(), key, Qt::ControlModifier);
        poll.stop();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(readEntryFile(htmfile()), QStringLiteral("<h4>Day</h4>\r\n\r\n"));
        window.reset();
    }
}

// The scripted Ui, except that the window is closed from outside (a signal, the desktop
// session ending) while the message with a given title is open.
class ClosingUi final : public Ui {
public:
    ClosingUi(ScriptedUi& inner, QString closeOn) : m_inner(inner), m_closeOn(std::move(closeOn)) {}
    MainWindow* window = nullptr;

    MsgResult message(MsgIcon icon, const QString& title, const QString& text,
                      MsgButtons buttons) override {
        const MsgResult result = m_inner.message(icon, title, text, buttons);
        if (title == m_closeOn && window)
            window->closeFromOutside();
        return result;
    }
    int choose(MsgIcon icon, const QString& title, const QString& text,
               const QStringList& buttons) override {
        return m_inner.choose(icon, title, text, buttons);
    }
    QString prompt(const QString& title, const QString& text, const QString& def) override {
        return m_inner.prompt(title, text, def);
    }
    QString openFile(const QString& title, const QString& filter) override {
        return m_inner.openFile(title, filter);
    }
    QString pickFolder(const QString& prompt, const QString& start) override {
        return m_inner.pickFolder(prompt, start);
    }
    std::optional<FontChoice> pickFont(const FontChoice& initial) override {
        return m_inner.pickFont(initial);
    }
    std::optional<qint32> pickColour(qint32 initial) override {
        return m_inner.pickColour(initial);
    }
    void openAddress(const QString& address) override { m_inner.openAddress(address); }
    QImage clipboardImage() override { return m_inner.clipboardImage(); }
    void showMainWindow() override { m_inner.showMainWindow(); }
    void status(const QString& text) override { m_inner.status(text); }

private:
    ScriptedUi& m_inner;
    QString m_closeOn;
};

// Closing from outside while start-up shows a message ends start-up there: nothing behind
// that message opens any more, and what start-up had not yet loaded stays untouched.
TEST_F(StartUpTest, ClosingFromOutsideDuringStartUpEndsIt) {
    const char* titles[] = {"Inkwick", "Blog Folder Required"};
    for (const char* title : titles) {
        SCOPED_TRACE(title);
        write(datfile(), "this is no settings file");
        write(htmfile(), "draft from before");
        ui.messages.clear();
        optionsOpened = 0;
        optionsAnswer = blogFolder;
        ui.promptAnswers = {QStringLiteral("Sub")};
        ClosingUi closing(ui, QString::fromLatin1(title));
        windowUi = &closing;
        MainWindow& w = makeWindow();
        closing.window = &w;

        EXPECT_FALSE(w.startUp());
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(ui.messages.last().title, QString::fromLatin1(title));
        const QStringList kept =
            QDir(root.path()).entryList({QStringLiteral("Inkwick.dat.broken*")});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(ui.messages.first().text.toStdString(),
                  ("The settings file could not be read (illegal value at byte 1) and was kept "
                   "as '" +
                   root.filePath(kept.first()) + "'. Inkwick starts with its default settings.")
                      .toStdString());
        EXPECT_EQ(optionsOpened, 0);
        EXPECT_TRUE(ui.prompts.isEmpty());
        EXPECT_EQ(read(htmfile()), QByteArray("draft from before"));
        window.reset();
        windowUi = nullptr;
        for (const QString& broken :
             QDir(root.path()).entryList({QStringLiteral("Inkwick.dat.broken*")}))
            QFile::remove(root.filePath(broken));
    }
}

// Closed from outside while Add Entry says the blog folder is gone, the command opens the
// options dialog no more: the window closes with the entry saved.
TEST_F(StartUpTest, ClosingFromOutsideDuringAddEntryOpensNothingMore) {
    ClosingUi closing(ui, QStringLiteral("Add Entry to Blog"));
    windowUi = &closing;
    MainWindow& w = startedWindow(QStringLiteral("Day"));
    closing.window = &w;
    ASSERT_EQ(optionsOpened, 1); // the first start's
    ASSERT_TRUE(QDir(blogFolder).removeRecursively());
    w.mnuFileAdd_Click();
    EXPECT_TRUE(ui.messages.last().text.startsWith(QStringLiteral("Unable to locate blog folder")));
    EXPECT_EQ(optionsOpened, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(readEntryFile(htmfile()), QStringLiteral("<h4>Day</h4>\r\n\r\n"));
    window.reset();
    windowUi = nullptr;
}

// The window's icon and the spelling dictionary are not needed for the first frame: they come
// just after it, before the person can do anything with them.
TEST_F(StartUpTest, WindowIconAndDictionaryComeJustAfterTheFirstFrame) {
    optionsAnswer = blogFolder;
    ui.promptAnswers.push_back(QString());
    MainWindow& w = makeWindow();
    auto* aids = w.findChild<WritingAids*>();
    ASSERT_NE(aids, nullptr);
    QSignalSpy dictionary(&aids->spelling(), &SpellCheck::changed);
    ASSERT_TRUE(w.startUp());
    EXPECT_TRUE(w.windowIcon().isNull());
    EXPECT_FALSE(aids->spelling().isLoading());

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.windowIcon().isNull(); }));
    // Loaded on its thread, with or without a dictionary on this machine.
    EXPECT_TRUE(aids->spelling().isLoading() || dictionary.count() > 0);
    EXPECT_TRUE(QTest::qWaitFor([&dictionary] { return dictionary.count() == 1; }, 30000))
        << dictionary.count();
}

// Closed (by a signal, say) before its first frame, the window starts nothing more: no
// dictionary, no live window reopened from the last run.
TEST_F(StartUpTest, AWindowClosedBeforeItsFirstFrameStartsNothingMore) {
    QDir().mkpath(blogFolder);
    SettingsFile settings;
    settings.SetValue(QStringLiteral("blog"), blogFolder);
    settings.SetValue(LivePreview::openKey(), QStringLiteral("1"));
    settings.SaveFile(datfile());
    ui.promptAnswers.push_back(QString());
    MainWindow& w = makeWindow();
    auto* aids = w.findChild<WritingAids*>();
    ASSERT_NE(aids, nullptr);
    QSignalSpy dictionary(&aids->spelling(), &SpellCheck::changed);
    ASSERT_TRUE(w.startUp());
    w.closeFromOutside();
    QTest::qWait(AfterFirstFrame::unexposedMs * 3 / 2);
    EXPECT_FALSE(w.livePreview().isOpen());
    EXPECT_FALSE(aids->spelling().isLoading());
    EXPECT_EQ(dictionary.count(), 0);
}

// Every file of a folder with its bytes, one a line, the blog folder lock left out.
std::string folderTree(const QString& folder) {
    QStringList entries;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name == BlogFolderLock::leafName())
            continue;
        QFile f(dir.filePath(name));
        f.open(QIODevice::ReadOnly);
        entries << name + QLatin1Char('=') + QString::fromLatin1(f.readAll().toHex());
    }
    return entries.join(QLatin1Char('\n')).toStdString();
}

// SIGTERM while start-up's recovery shows a real message box, handled in the box's own event
// loop: the box closes, start-up goes no further (no other box, no window), the settings are
// saved as loaded, the entry on disk stays as it was, and from the moment the box stood
// nothing in the blog folder changes, not even for the question's No.
TEST_F(StartUpTest, ASignalWhileARecoveryBoxIsOpenEndsStartUpAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool asks;         // the box is a question
        QString shortdate; // "new": a new entry, with its prompt, would come next
    };
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    const Case cases[] = {
        // A journal cut off before its end.
        {"unfinished journal",
         [this] { write(blogFolder + QStringLiteral("/.inkwick-journal"), "inkwick-journal 1\n"); },
         false, QStringLiteral("new")},
        // The journal of an Add Entry interrupted in another folder, copied here with its
        // page: recovering it asks first.
        {"journal of another folder",
         [this, &elsewhere] {
             QDir().mkpath(elsewhere);
             {
                 Transaction t(elsewhere, FileOps::system());
                 t.write(QStringLiteral("index.php"), "<p>from elsewhere</p>");
                 t.commit(); // no finish(): the journal stays, as a crash leaves it
             }
             for (const QString& leaf : {Transaction::journalLeaf(), QStringLiteral("index.php")})
                 ASSERT_TRUE(QFile::copy(elsewhere + QLatin1Char('/') + leaf,
                                         blogFolder + QLatin1Char('/') + leaf));
         },
         true, QStringLiteral("20261216")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(blogFolder).removeRecursively();
        QDir(elsewhere).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(blogFolder));
        c.prepare();
        {
            SettingsFile settings;
            settings.SetValue(QStringLiteral("blog"), blogFolder);
            settings.SetValue(QStringLiteral("shortdate"), c.shortdate);
            settings.SaveFile(datfile());
        }
        write(htmfile(), "draft from before");

        QtUi qtUi(nullptr);
        windowUi = &qtUi;
        MainWindow& w = makeWindow();
        QuitSignals signals;
        ASSERT_TRUE(signals.isActive());
        QObject::connect(&signals, &QuitSignals::quitRequested, &w, [&w] { w.closeFromOutside(); });
        QStringList titles; // every modal box that stood, in order
        std::string whileOpen;
        bool asked = false;
        QPointer<QWidget> seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == seen)
                return;
            seen = modal;
            titles << modal->windowTitle();
            if (titles.size() > 1) {
                ModalBoxes::closeAll(); // a box that should not have come: fail, do not hang
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(modal);
            asked = box && box->button(QMessageBox::No);
            whileOpen = folderTree(blogFolder);
            ::kill(::getpid(), SIGTERM);
        });
        poll.start(10);

        EXPECT_FALSE(w.startUp());
        poll.stop();
        EXPECT_EQ(titles.join(QStringLiteral(", ")).toStdString(), "Add Entry to Blog");
        EXPECT_EQ(asked, c.asks);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(folderTree(blogFolder), whileOpen);
        EXPECT_FALSE(QFileInfo::exists(blogFolder + QLatin1Char('/') + BlogFolderLock::leafName()));
        EXPECT_EQ(read(htmfile()), QByteArray("draft from before"));
        const SettingsFile saved = savedSettings(datfile());
        EXPECT_EQ(saved.GetValue(QStringLiteral("blog")), blogFolder);
        EXPECT_EQ(saved.GetValue(QStringLiteral("shortdate")), c.shortdate);
        window.reset();
        windowUi = nullptr;
    }
}

TEST_F(StartUpTest, SignalsArriveOnTheEventLoop) {
    QuitSignals signals;
    ASSERT_TRUE(signals.isActive());
    QSignalSpy spy(&signals, &QuitSignals::quitRequested);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        ::kill(::getpid(), number);
        ASSERT_TRUE(spy.wait(2000)) << number;
        EXPECT_EQ(spy.takeFirst().at(0).toInt(), number);
    }
}

TEST_F(StartUpTest, SecondInstanceIsRefusedAndADeadOneIsTakenOver) {
    const QString lock = root.filePath(QStringLiteral("Inkwick.lock"));
    {
        SingleInstance first(lock);
        ASSERT_EQ(first.acquire(), SingleInstance::Result::Acquired);
        // A live holder (this process) refuses every other taker.
        SingleInstance second(lock);
        EXPECT_EQ(second.acquire(), SingleInstance::Result::Running);
        EXPECT_EQ(second.message(), QStringLiteral("Inkwick is already running"));
    }
    // A lock file left by a process that is gone is taken over.
    write(lock, "999999\ninkwick\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    SingleInstance again(lock);
    EXPECT_EQ(again.acquire(), SingleInstance::Result::Acquired);
}

// The outcome of acquire() and the message, for a lock file in folder; in a child process
// that has given up root's rights when asOrdinaryUser, as a read-only folder stops only them.
std::pair<SingleInstance::Result, QString> tryLockIn(const QString& folder, bool asOrdinaryUser) {
    const QString lock = folder + QStringLiteral("/Inkwick.lock");
    if (!asOrdinaryUser || ::geteuid() != 0) {
        SingleInstance instance(lock);
        const SingleInstance::Result result = instance.acquire();
        return {result, instance.message()};
    }
    int out[2];
    if (::pipe(out) != 0)
        return {SingleInstance::Result::Acquired, QStringLiteral("no pipe")};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        SingleInstance instance(lock);
        const char result = char('0' + int(instance.acquire()));
        const QByteArray text = result + instance.message().toUtf8();
        (void)!::write(out[1], text.constData(), size_t(text.size()));
        ::_exit(0);
    }
    ::close(out[1]);
    QByteArray text;
    char buffer[512];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, got);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (text.isEmpty())
        return {SingleInstance::Result::Acquired, QStringLiteral("the child said nothing")};
    return {SingleInstance::Result(text[0] - '0'), QString::fromUtf8(text.mid(1))};
}

TEST_F(StartUpTest, ALockThatCannotBeMadeIsToldApartFromARunningProgram) {
    const QString readOnly = root.filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // Only the folder itself is closed to the ordinary user, not the way to it.
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
    write(root.filePath(QStringLiteral("plain")), "a file, not a folder");
    const struct {
        QString folder;
        bool asOrdinaryUser;
        int error;
    } cases[] = {
        {readOnly, true, EACCES},
        {root.filePath(QStringLiteral("missing")), false, ENOENT},
        {root.filePath(QStringLiteral("plain")), false, ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const auto [result, message] = tryLockIn(c.folder, c.asOrdinaryUser);
        EXPECT_EQ(result, SingleInstance::Result::CannotLock) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1Char('\'') + c.folder + QLatin1Char('\'')))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLocal8Bit(std::strerror(c.error))))
            << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("already running")));
    }
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);
}

} // namespace
} // namespace inkwick::test
