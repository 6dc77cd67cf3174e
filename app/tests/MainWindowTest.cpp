// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "app/BuildInfo.h"
#include "app/Contrast.h"
#include "app/LivePreview.h"
#include "app/WindowPreviews.h"
#include "core/EntryFile.h"
#include "settings/SettingsFile.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

namespace inkwick::test {
namespace {

using WindowTest = WindowFixture;

struct CommandCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* button; // the button that runs the same command, or nullptr
    // What the command leaves in an empty entry, or, when it opens a prompt, a dialog or an
    // address, what that was: "prompt:<title>", "dialog:<title>", "file:<title>",
    // "message:<title>", "address:<start>".
    QString expected;
};

// Every Ctrl key of the entry box, every menu shortcut and every button reaches its command.
TEST_F(WindowTest, EveryShortcutAndButtonReachesItsCommand) {
    const CommandCase cases[] = {
        {"Title h4", Qt::Key_F4, Qt::ControlModifier, "cmdTitleh4",
         "prompt:New Blog Entry Section"},
        {"Title h5", Qt::Key_F5, Qt::ControlModifier, "cmdTitleh5",
         "prompt:New Blog Entry Subsection"},
        {"Less than", Qt::Key_D, Qt::ControlModifier, "cmdLeftAngle", "&lt;"},
        {"Greater than", Qt::Key_G, Qt::ControlModifier, "cmdRightAngle", "&gt;"},
        {"Quote", Qt::Key_Q, Qt::ControlModifier, "cmdQuote", "&quot;"},
        {"Ampersand", Qt::Key_1, Qt::ControlModifier, "cmdAmp", "&amp;"},
        {"Copyright", Qt::Key_W, Qt::ControlModifier, "cmdCopy", "&copy;"},
        {"Pound", Qt::Key_2, Qt::ControlModifier, "cmdPound", "&pound;"},
        {"Bold", Qt::Key_B, Qt::ControlModifier, "cmdBold", "<b></b>"},
        {"Italic", Qt::Key_I, Qt::ControlModifier, "cmdItalic", "<i></i>"},
        {"Underline", Qt::Key_U, Qt::ControlModifier, "cmdUnderline", "<u></u>"},
        {"Left", Qt::Key_L, Qt::ControlModifier, "cmdLeft", "<p></p>"},
        {"Centre", Qt::Key_E, Qt::ControlModifier, "cmdCentre", "<p align=\"center\"></p>"},
        {"Right", Qt::Key_R, Qt::ControlModifier, "cmdRight", "<p align=\"right\"></p>"},
        {"Subscript", Qt::Key_3, Qt::ControlModifier, "cmdSub", "<sub></sub>"},
        {"Superscript", Qt::Key_4, Qt::ControlModifier, "cmdSup", "<sup></sup>"},
        {"Table", Qt::Key_T, Qt::ControlModifier, "cmdTable", "dialog:Table Creation"},
        {"Link", Qt::Key_K, Qt::ControlModifier, "cmdAnchor", "prompt:Insert Link"},
        {"Find", Qt::Key_F, Qt::ControlModifier, "cmdFindReplace", "dialog:Find and Replace"},
        {"Picture file", Qt::Key_J, Qt::ControlModifier, "cmdImage", "file:Import Image"},
        {"Clipboard picture", Qt::Key_Comma, Qt::ControlModifier, "cmdClipImg",
         "message:Incorrect Clipboard Format"},
        {"New", Qt::Key_N, Qt::ControlModifier, nullptr, "prompt:New Blog Entry Section"},
        {"Preview", Qt::Key_F9, Qt::NoModifier, nullptr, "preview"},
        {"Contents", Qt::Key_F1, Qt::NoModifier, nullptr, "address:" + BuildInfo::helpAddress()},
        {"About", Qt::Key_F1, Qt::ControlModifier, nullptr, "message:About Inkwick"},
        {"Feedback", Qt::Key_F2, Qt::ControlModifier, nullptr,
         "address:mailto:" + BuildInfo::feedbackEmail() + "?subject=Inkwick Feedback"},
    };
    MainWindow& w = startedWindow();
    ui.clipboard = QImage();

    const auto outcome = [&](const std::function<void()>& run) {
        w.entry().setText(QString());
        // A dialog that has just closed may leave no window active.
        QApplication::setActiveWindow(&w);
        w.entry().setFocus();
        const auto prompts = ui.prompts.size();
        const auto files = ui.fileDialogs.size();
        const auto messages = ui.messages.size();
        const auto addresses = ui.openedAddresses.size();
        const QString dialog = closePreviewOrModalOpenedBy(w, run);
        if (!dialog.isEmpty())
            return dialog == QLatin1String("preview") ? dialog : "dialog:" + dialog;
        if (ui.prompts.size() > prompts)
            return "prompt:" + ui.prompts.last().title;
        if (ui.fileDialogs.size() > files)
            return "file:" + ui.fileDialogs.last().title;
        if (ui.messages.size() > messages)
            return "message:" + ui.messages.last().title;
        if (ui.openedAddresses.size() > addresses)
            return "address:" + ui.openedAddresses.last();
        return w.entry().text();
    };
    for (const CommandCase& c : cases) {
        EXPECT_EQ(outcome([&] { QTest::keyClick(&w.entry(), c.key, c.modifiers); }), c.expected)
            << c.name << " by key";
        if (c.button) {
            auto* button = w.findChild<QToolButton*>(QLatin1String(c.button));
            ASSERT_NE(button, nullptr) << c.button;
            EXPECT_EQ(outcome([&] { QTest::mouseClick(button, Qt::LeftButton); }), c.expected)
                << c.name << " by button";
        }
    }

    // F12: the options dialog.
    const int opened = optionsOpened;
    QTest::keyClick(&w.entry(), Qt::Key_F12);
    EXPECT_EQ(optionsOpened, opened + 1);

    // Ctrl+A selects everything; the search item then follows the selection.
    w.entry().setText(QStringLiteral("ab"));
    QTest::keyClick(&w.entry(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.entry().selText(), QStringLiteral("ab"));
    EXPECT_TRUE(w.control<QAction>("mnuToolsGoogle")->isEnabled());
    EXPECT_EQ(w.control<QAction>("mnuToolsGoogle")->text(),
              QStringLiteral("Search &Google for 'ab'..."));
    QTest::keyClick(&w.entry(), Qt::Key_M, Qt::ControlModifier);
    ASSERT_FALSE(ui.openedAddresses.isEmpty());
    EXPECT_TRUE(ui.openedAddresses.last().contains(QStringLiteral("q=%61%62&client=inkwick")));
}

struct MenuCase {
    const char* menu;    // the menu's caption
    const char* item;    // the item's object name
    const char* caption; // the item's caption
    QKeySequence shortcut;
    QString expected; // as in CommandCase; "options" for the options dialog
};

// The menu tree as it shows: every item in its menu with its caption and shortcut, and each
// one reached from the keyboard through its menu's and its own access key.
TEST_F(WindowTest, EveryMenuItemHasItsCaptionAndShortcutAndRunsItsCommand) {
    const MenuCase cases[] = {
        {"&File", "mnuFileNew", "&New...", QKeySequence(Qt::CTRL | Qt::Key_N),
         "prompt:New Blog Entry Section"},
        {"&File", "mnuFilePreview", "&Preview...", QKeySequence(Qt::Key_F9), "preview"},
        {"&File", "mnuFileAdd", "&Add Entry to Blog...", QKeySequence(Qt::Key_F3), {}},
        {"&File", "mnuFileUpload", "&Upload", QKeySequence(Qt::Key_F4), "message:Upload"},
        {"&File", "mnuFilePublished", "Pu&blished Entries...", QKeySequence(Qt::Key_F6), {}},
        {"&File", "mnuFileCancelEdit", "&Cancel Correction", QKeySequence(), {}},
        {"&File", "mnuFileExit", "&Save and Exit", QKeySequence(), {}},
        {"&Edit", "mnuEditUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), {}},
        {"&Edit", "mnuEditRedo", "&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y), {}},
        {"&Edit", "mnuEditCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X), {}},
        {"&Edit", "mnuEditCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), {}},
        {"&Edit", "mnuEditPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), {}},
        {"&Edit", "mnuEditSelectAll", "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A),
         "selected"},
        {"&View", "mnuViewLivePreview", "&Live Preview", QKeySequence(Qt::SHIFT | Qt::Key_F9),
         "live"},
        {"&View", "mnuViewColour", "&Colour HTML", QKeySequence(), {}},
        {"&View", "mnuViewCheckHtml", "Check &HTML", QKeySequence(), "message:Check HTML"},
        {"&Tools", "mnuToolsGoogle", "Search &Google...", QKeySequence(Qt::CTRL | Qt::Key_M), {}},
        {"&Tools", "mnuToolsSpelling", "Check &Spelling", QKeySequence(), {}},
        {"&Tools", "mnuToolsOptions", "&Options...", QKeySequence(Qt::Key_F12), "options"},
        {"&Help", "mnuHelpContents", "&Contents...", QKeySequence(Qt::Key_F1),
         "address:" + BuildInfo::helpAddress()},
        {"&Help", "mnuHelpAbout", "&About...", QKeySequence(Qt::CTRL | Qt::Key_F1),
         "message:About Inkwick"},
        {"&Help", "mnuHelpSendFeedback", "&Send Feedback...", QKeySequence(Qt::CTRL | Qt::Key_F2),
         "address:mailto:" + BuildInfo::feedbackEmail() + "?subject=Inkwick Feedback"},
    };
    MainWindow& w = startedWindow();

    QStringList seen;
    for (QAction* top : w.menuBar()->actions()) {
        for (QAction* action : top->menu()->actions()) {
            if (!action->isSeparator())
                seen << top->text() + QLatin1Char('>') + action->objectName();
        }
    }
    QStringList expectedTree;
    for (const MenuCase& c : cases)
        expectedTree << QString::fromLatin1(c.menu) + QLatin1Char('>') + QLatin1String(c.item);
    EXPECT_EQ(seen, expectedTree);
    ASSERT_TRUE(
        w.control<QMenu>("mnuFile")->actions().at(4)->isSeparator()); // before "Save and Exit"
    ASSERT_TRUE(w.control<QMenu>("mnuEdit")->actions().at(2)->isSeparator()); // after "Redo"
    ASSERT_TRUE(w.control<QMenu>("mnuEdit")->actions().at(6)->isSeparator()); // before "Select All"
    ASSERT_TRUE(
        w.control<QMenu>("mnuView")->actions().at(1)->isSeparator()); // before "Colour HTML"
    ASSERT_TRUE(
        w.control<QMenu>("mnuTools")->actions().at(1)->isSeparator()); // around "Check Spelling"
    ASSERT_TRUE(w.control<QMenu>("mnuTools")->actions().at(3)->isSeparator());

    // Alt and the menu's letter, then the item's letter, as a person walks the menus.
    const auto accessKey = [](const QString& caption) {
        const qsizetype at = caption.indexOf(QLatin1Char('&'));
        return Qt::Key(QKeySequence(caption.mid(at + 1, 1).toUpper())[0].key());
    };
    for (const MenuCase& c : cases) {
        auto* action = w.findChild<QAction*>(QLatin1String(c.item));
        ASSERT_NE(action, nullptr) << c.item;
        EXPECT_EQ(action->text(), QString::fromUtf8(c.caption)) << c.item;
        EXPECT_EQ(action->shortcut(), c.shortcut) << c.item;
    }
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.item);
        if (c.expected.isEmpty())
            continue; // these have tests of their own

        w.entry().setText(QStringLiteral("ab"));
        QApplication::setActiveWindow(&w);
        w.entry().setFocus();
        const auto prompts = ui.prompts.size();
        const auto messages = ui.messages.size();
        const auto addresses = ui.openedAddresses.size();
        const int opened = optionsOpened;
        const QString dialog = closePreviewOrModalOpenedBy(w, [&] {
            QTest::keyClick(&w.entry(), accessKey(QString::fromLatin1(c.menu)), Qt::AltModifier);
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "the menu did not open";
            QTest::keyClick(menu, accessKey(QString::fromUtf8(c.caption)));
        });
        QString outcome;
        if (dialog == QLatin1String("preview"))
            outcome = dialog;
        else if (!dialog.isEmpty())
            outcome = "dialog:" + dialog;
        else if (w.livePreview().isOpen()) {
            outcome = QStringLiteral("live");
            w.livePreview().setOpen(false);
        } else if (optionsOpened > opened)
            outcome = QStringLiteral("options");
        else if (ui.prompts.size() > prompts)
            outcome = "prompt:" + ui.prompts.last().title;
        else if (ui.messages.size() > messages)
            outcome = "message:" + ui.messages.last().title;
        else if (ui.openedAddresses.size() > addresses)
            outcome = "address:" + ui.openedAddresses.last();
        else if (w.entry().selText() == QStringLiteral("ab"))
            outcome = QStringLiteral("selected");
        EXPECT_EQ(outcome, c.expected);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// The access keys of the captions: a group's moves the focus into the group, the size
// label's to the size list, and a check box's or the button's presses it.
TEST_F(WindowTest, AccessKeysOfTheWindowReachTheirControls) {
    MainWindow& w = startedWindow();
    const std::pair<Qt::Key, QWidget*> focusing[] = {
        {Qt::Key_L, w.control<QGroupBox>("fraTitles")},
        {Qt::Key_S, w.control<QGroupBox>("fraSpecial")},
        {Qt::Key_G, w.control<QGroupBox>("fraParaFormat")},
        {Qt::Key_C, w.control<QGroupBox>("fraTable")},
        {Qt::Key_P, w.control<QGroupBox>("fraPictures")},
        {Qt::Key_U, w.control<QGroupBox>("fraUpload")},
        {Qt::Key_Z, w.control<QComboBox>("cmbPicSize")},
    };
    for (const auto& [key, target] : focusing) {
        w.entry().setFocus();
        QTest::keyClick(&w, key, Qt::AltModifier);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == target || target->isAncestorOf(focus)))
            << target->objectName().toStdString() << " got "
            << (focus ? focus->objectName().toStdString() : "nothing");
    }
    // A pressed access key clicks its button a moment later, as a mouse click shows.
    w.entry().setFocus();
    QTest::keyClick(&w.entry(), Qt::Key_B, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.control<QCheckBox>("chkAutoBR")->isChecked(); }));
    QTest::keyClick(&w.entry(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.control<QCheckBox>("chkAutonbsp")->isChecked(); }));
    w.uploads().add(QStringLiteral("rss.xml"));
    QTest::keyClick(&w.entry(), Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.uploads().lines().isEmpty(); }));
}

TEST_F(WindowTest, SearchItemFollowsClicksAndKeyReleases) {
    MainWindow& w = startedWindow();
    EXPECT_FALSE(w.control<QAction>("mnuToolsGoogle")->isEnabled());
    w.entry().setText(QStringLiteral("Tom & Jerry went walking"));
    QTest::keyClick(&w.entry(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(w.control<QAction>("mnuToolsGoogle")->text(),
              QStringLiteral("Search &Google for 'Tom && Jerry we'..."));
    QTest::mouseClick(w.entry().viewport(), Qt::LeftButton);
    EXPECT_FALSE(w.control<QAction>("mnuToolsGoogle")->isEnabled());
    EXPECT_EQ(w.control<QAction>("mnuToolsGoogle")->text(), QStringLiteral("Search &Google..."));
}

TEST_F(WindowTest, ControlsCarryTheirCaptionsAndStartState) {
    MainWindow& w = makeWindow();
    const std::pair<const char*, const char*> groups[] = {
        {"fraTitles", "Tit&les"},
        {"fraSpecial", "&Special Characters"},
        {"fraParaFormat", "Para&graphs and Formatting"},
        {"fraTable", "Mis&c"},
        {"fraPictures", "&Pictures"},
        {"fraUpload", "Files to &Upload"},
    };
    for (const auto& [name, caption] : groups) {
        auto* group = w.findChild<QGroupBox*>(QLatin1String(name));
        ASSERT_NE(group, nullptr) << name;
        EXPECT_EQ(group->title(), QString::fromUtf8(caption));
    }
    EXPECT_TRUE(w.control<QCheckBox>("chkAutoBR")->isChecked());
    EXPECT_TRUE(w.control<QCheckBox>("chkAutonbsp")->isChecked());
    EXPECT_EQ(w.control<QCheckBox>("chkAutoBR")->text(), QStringLiteral("Auto '<&br>'"));
    EXPECT_EQ(w.control<QCheckBox>("chkAutonbsp")->text(), QStringLiteral("Auto '&&&nbsp;'"));
    EXPECT_EQ(w.control<QComboBox>("cmbPicSize")->count(), 7);
    EXPECT_EQ(w.control<QPushButton>("cmdUploaded")->text(), QStringLiteral("Uploa&ded"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Inkwick"));
    EXPECT_EQ(w.entry().font().family(), QStringLiteral("Courier New"));
    EXPECT_DOUBLE_EQ(w.entry().font().pointSizeF(), 10.5);
    // Every button shows a picture or its character.
    for (QToolButton* button : w.findChildren<QToolButton*>()) {
        if (button->objectName().startsWith(QLatin1String("cmd"))) {
            EXPECT_TRUE(!button->icon().isNull() || !button->text().isEmpty())
                << button->objectName().toStdString();
        }
    }
    const QStringList menus = {QStringLiteral("&File"), QStringLiteral("&Edit"),
                               QStringLiteral("&View"), QStringLiteral("&Tools"),
                               QStringLiteral("&Help")};
    QStringList shown;
    for (QAction* action : w.menuBar()->actions())
        shown << action->text();
    EXPECT_EQ(shown, menus);
    EXPECT_EQ(w.control<QMenu>("mnuFile")->actions().size(), 9); // seven items, two separators
}

// The entry box takes the whole width and the height below the button row; a window too low
// for it leaves its height alone while the width still follows.
TEST_F(WindowTest, EntryBoxFollowsTheWindowSize) {
    MainWindow& w = startedWindow();
    QWidget* central = w.centralWidget();
    QWidget* row = w.findChild<QWidget*>(QStringLiteral("buttonRow"));
    const QPoint rowPlace = row->pos();
    // The area below the menu bar starts 825 by 485, wider when the button row needs it.
    EXPECT_EQ(central->height(), 485);
    EXPECT_GE(central->width(), 825);

    w.resize(1000, 700);
    QApplication::processEvents();
    const int top = w.entry().y();
    const int keptHeight = w.entry().height();
    EXPECT_EQ(w.entry().width(), central->width());
    EXPECT_EQ(w.entry().y() + w.entry().height(), central->height());
    EXPECT_GE(top, row->height());

    w.resize(400, top / 2);
    QApplication::processEvents();
    EXPECT_EQ(w.entry().width(), central->width());
    EXPECT_LE(central->height(), top);
    EXPECT_EQ(w.entry().height(), keptHeight);
    EXPECT_EQ(row->pos(), rowPlace);

    w.resize(900, 600);
    QApplication::processEvents();
    EXPECT_EQ(w.entry().y() + w.entry().height(), central->height());
    EXPECT_EQ(w.entry().width(), central->width());
}

TEST_F(WindowTest, UploadListShowsTheListAndUploadedEmptiesIt) {
    MainWindow& w = startedWindow();
    w.uploads().add(QStringLiteral("rss.xml"));
    w.uploads().add(QStringLiteral("index.php"));
    ASSERT_EQ(w.control<QListWidget>("lstUpload")->count(), 2);
    EXPECT_EQ(w.control<QListWidget>("lstUpload")->item(1)->text(), QStringLiteral("index.php"));
    QTest::mouseClick(w.control<QPushButton>("cmdUploaded"), Qt::LeftButton);
    EXPECT_EQ(w.control<QListWidget>("lstUpload")->count(), 0);
    EXPECT_TRUE(w.uploads().lines().isEmpty());
    EXPECT_TRUE(w.entry().hasFocus());
}

// The upload list takes the rest of the button row's width, never less than its first size,
// so that a renamed page's "DELETE: " line can be read in a wide window.
TEST_F(WindowTest, UploadListGrowsWithTheWindow) {
    MainWindow& w = startedWindow();
    QWidget* row = w.findChild<QWidget*>(QStringLiteral("buttonRow"));
    const QListWidget* list = w.control<QListWidget>("lstUpload");
    const QGroupBox* group = w.control<QGroupBox>("fraUpload");
    const int firstWidth = w.width();
    QApplication::processEvents();
    EXPECT_GE(list->width(), 112);
    const int narrow = list->width();
    for (const int width : {1400, 1900}) {
        SCOPED_TRACE(width);
        w.resize(width, 700);
        QApplication::processEvents();
        EXPECT_GT(list->width(), narrow + width - firstWidth - 20);
        // The group ends at the row's right edge, less the row's margin.
        EXPECT_GE(group->geometry().right(), row->width() - 10);
        EXPECT_EQ(list->height(), 57);
    }
    w.resize(firstWidth, 700);
    QApplication::processEvents();
    EXPECT_EQ(list->width(), narrow);
}

TEST_F(WindowTest, AddEntryPublishesAndLocksTheEditor) {
    MainWindow& w = startedWindow(QStringLiteral("Walk"));
    QTest::keyClicks(&w.entry(), QStringLiteral("Hello"));
    const QString draft = w.entry().text();
    const auto* previews = w.findChild<WindowPreviews*>();
    ASSERT_NE(previews, nullptr);
    EXPECT_TRUE(previews->livePage().contains(QStringLiteral("Hello")));
    QTest::keyClick(&w.entry(), Qt::Key_F3);
    // The live preview shows a note, not the closing text as if it were an entry.
    EXPECT_EQ(previews->livePage(), WindowPreviews::publishedNote());
    EXPECT_FALSE(previews->livePage().contains(QStringLiteral("Thank you")));

    EXPECT_TRUE(w.entryAdded());
    EXPECT_TRUE(QFile::exists(blogFolder + QStringLiteral("/index.php")));
    EXPECT_TRUE(read(blogFolder + QStringLiteral("/index.php")).contains("Hello"));
    EXPECT_TRUE(w.uploads().contains(QStringLiteral("rss.xml")));
    EXPECT_TRUE(w.entry().isReadOnly());
    EXPECT_EQ(w.entry().text(),
              QStringLiteral("Thank you for writing the blog entry for Thursday 17th December "
                             "2026.  Please upload the files listed above and then exit the "
                             "program."));
    // The File menu stays open for Upload and for correcting what was published.
    for (QAction* action : w.control<QMenu>("mnuFile")->actions())
        EXPECT_EQ(action->isEnabled(),
                  action->objectName() == QStringLiteral("mnuFileUpload") ||
                      action->objectName() == QStringLiteral("mnuFilePublished"))
            << action->objectName().toStdString();
    EXPECT_FALSE(w.control<QMenu>("mnuTools")->menuAction()->isEnabled());
    for (QGroupBox* group : {w.control<QGroupBox>("fraSpecial"), w.control<QGroupBox>("fraTitles"),
                             w.control<QGroupBox>("fraParaFormat"),
                             w.control<QGroupBox>("fraTable"), w.control<QGroupBox>("fraPictures")})
        EXPECT_FALSE(group->isEnabled()) << group->objectName().toStdString();
    EXPECT_TRUE(w.control<QGroupBox>("fraUpload")->isEnabled());

    // The session is already saved as published; a second F3 publishes nothing more.
    SettingsFile saved;
    saved.LoadFile(datfile());
    EXPECT_EQ(saved.GetValue(QStringLiteral("shortdate")), QStringLiteral("new"));
    const QByteArray index = read(blogFolder + QStringLiteral("/index.php"));
    QTest::keyClick(&w.entry(), Qt::Key_F3);
    EXPECT_EQ(read(blogFolder + QStringLiteral("/index.php")), index);

    // The upload list still works, and closing keeps the entry file as it was saved just
    // before publishing (the next start begins a new entry all the same).
    QTest::mouseClick(w.control<QPushButton>("cmdUploaded"), Qt::LeftButton);
    EXPECT_EQ(w.control<QListWidget>("lstUpload")->count(), 0);
    w.close();
    EXPECT_EQ(readEntryFile(htmfile()), draft);
}

// After Add Entry every button of the locked groups is disabled and looks it: a picture
// drawn by the disabled button has nothing darker than the palette's disabled text.
TEST_F(WindowTest, LockedButtonsLookLockedWhateverTheirPicture) {
    MainWindow& w = startedWindow(QStringLiteral("Walk"));
    QTest::keyClick(&w.entry(), Qt::Key_F3);
    ASSERT_TRUE(w.entryAdded());
    const int ink = qGray(w.palette().color(QPalette::Disabled, QPalette::ButtonText).rgb());
    const auto darkest = [](const QImage& picture) {
        const QImage image = picture.convertToFormat(QImage::Format_ARGB32); // not premultiplied
        int dark = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128)
                    dark = qMin(dark, qGray(image.pixel(x, y)));
        return dark;
    };
    int pictures = 0;
    for (QGroupBox* group :
         {w.control<QGroupBox>("fraTitles"), w.control<QGroupBox>("fraSpecial"),
          w.control<QGroupBox>("fraParaFormat"), w.control<QGroupBox>("fraTable"),
          w.control<QGroupBox>("fraPictures")}) {
        for (QToolButton* button : group->findChildren<QToolButton*>()) {
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_FALSE(button->isEnabled());
            if (button->icon().isNull())
                continue; // a character caption, greyed by the style like any text
            ++pictures;
            const QSize size = button->iconSize();
            // The picture itself is dark, so the test would see a button left dark.
            EXPECT_LT(darkest(button->icon().pixmap(size).toImage()), ink - 40);
            const QImage disabled = button->icon().pixmap(size, QIcon::Disabled).toImage();
            EXPECT_GE(darkest(disabled), ink - 2);
            // What the button draws: its middle, where the picture is.
            const QImage drawn = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect middle(QPoint(), size);
            EXPECT_GE(
                darkest(drawn.copy(middle.translated(drawn.rect().center() - middle.center()))),
                ink - 2);
        }
    }
    EXPECT_EQ(pictures, 15);
}

// Every icon button's picture stands out against the button, as drawn, at a contrast of 3:1 or
// more, in a light palette and in a dark one.
TEST_F(WindowTest, IconButtonsStandOutInLightAndDarkPalettes) {
    const QPalette before = QApplication::palette();
    QPalette dark;
    for (const auto& [role, colour] : std::initializer_list<std::pair<QPalette::ColorRole, QColor>>{
             {QPalette::Window, QColor(0x2d, 0x2d, 0x2d)},
             {QPalette::WindowText, QColor(0xee, 0xee, 0xee)},
             {QPalette::Base, QColor(0x1e, 0x1e, 0x1e)},
             {QPalette::Text, QColor(0xee, 0xee, 0xee)},
             {QPalette::Button, QColor(0x35, 0x35, 0x35)},
             {QPalette::ButtonText, QColor(0xee, 0xee, 0xee)},
             {QPalette::Light, QColor(0x50, 0x50, 0x50)},
             {QPalette::Midlight, QColor(0x40, 0x40, 0x40)},
             {QPalette::Mid, QColor(0x28, 0x28, 0x28)},
             {QPalette::Dark, QColor(0x20, 0x20, 0x20)},
             {QPalette::Shadow, QColor(0x10, 0x10, 0x10)}})
        dark.setColor(role, colour);
    const std::pair<const char*, QPalette> palettes[] = {
        {"light", QApplication::style()->standardPalette()}, {"dark", dark}};
    MainWindow& w = startedWindow();
    for (const auto& [name, palette] : palettes) {
        SCOPED_TRACE(name);
        QApplication::setPalette(palette);
        QApplication::processEvents();
        int pictures = 0;
        for (QToolButton* button : w.findChildren<QToolButton*>()) {
            if (button->icon().isNull() || !button->isVisible())
                continue;
            SCOPED_TRACE(button->objectName().toStdString());
            ++pictures;
            const QImage drawn = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QColor background = drawn.pixelColor(3, drawn.height() / 2);
            const QRect middle(QPoint(), button->iconSize());
            const QImage picture =
                drawn.copy(middle.translated(drawn.rect().center() - middle.center()));
            // A stroke that can be seen: even the thinnest picture (an italic I) has a line of
            // pixels at full strength.
            int strong = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    strong += Contrast::ratio(picture.pixelColor(x, y), background) >= 3.0;
            EXPECT_GE(strong, 10);
        }
        EXPECT_EQ(pictures, 15);
    }
    QApplication::setPalette(before);
}

// Add Entry fails on its last file: the blog folder is as it was, the entry stays in the
// editor, and once the cause is gone the entry goes in once.
TEST_F(WindowTest, AddEntryStoppedByAFileChangesNothingAndARetryPublishesOnce) {
    MainWindow& w = startedWindow(QStringLiteral("Walk"));
    QTest::keyClicks(&w.entry(), QStringLiteral("Hello"));
    const QString entry = w.entry().text();
    // A folder where the preview copy goes: the last file of the command cannot be written.
    ASSERT_TRUE(QDir(blogFolder).mkpath(QStringLiteral("blogpreview.htm")));
    QTest::keyClick(&w.entry(), Qt::Key_F3);

    EXPECT_FALSE(w.entryAdded());
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.last().title, QStringLiteral("Add Entry to Blog"));
    EXPECT_TRUE(ui.messages.last().text.contains(QStringLiteral("blogpreview.htm")));
    EXPECT_FALSE(w.entry().isReadOnly());
    EXPECT_EQ(w.entry().text(), entry);
    EXPECT_TRUE(w.control<QMenu>("mnuFile")->menuAction()->isEnabled());
    EXPECT_EQ(QDir(blogFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"blogpreview.htm"});
    EXPECT_EQ(w.control<QListWidget>("lstUpload")->count(), 0);

    ASSERT_TRUE(QDir(blogFolder).rmdir(QStringLiteral("blogpreview.htm")));
    QTest::keyClick(&w.entry(), Qt::Key_F3);
    EXPECT_TRUE(w.entryAdded());
    EXPECT_EQ(read(blogFolder + QStringLiteral("/index.php")).count("Hello"), 1);
    SettingsFile saved;
    saved.LoadFile(datfile());
    EXPECT_EQ(saved.GetValue(QStringLiteral("lastblogmonth")), QStringLiteral("2026_12"));
}

TEST_F(WindowTest, AboutAndHelpTexts) {
    EXPECT_EQ(MainWindow::aboutText(),
              "Inkwick - generate blog files for upload.  " + BuildInfo::company() +
                  ".\r\n\r\nVersion: 2.4.0\r\n\r\n" + BuildInfo::website());
    EXPECT_TRUE(BuildInfo::helpAddress().endsWith(QStringLiteral("/docs/index.html")));
}

// A photo copied into the blog folder without the details its camera wrote says so on the
// status line; the line goes again when the message does, unless the draft has a problem.
TEST_F(WindowTest, StatusLineSaysWhenAPictureLostItsCameraDetails) {
    MainWindow& w = startedWindow();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPG"));
    jpeg.insert(20, QByteArray("\xFF\xFE\x00\x0btaken at", 13)); // a comment segment
    const QString photo = root.filePath(QStringLiteral("photo.jpg"));
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    ui.messages.clear(); // the start-up's
    ui.fileAnswers.push_back(photo);
    ui.promptAnswers.push_back(QStringLiteral("Sea"));
    EXPECT_FALSE(w.statusBar()->isVisible());
    QTest::mouseClick(w.control<QToolButton>("cmdImage"), Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join(' ').toStdString();
    EXPECT_TRUE(w.statusBar()->isVisible());
    EXPECT_TRUE(w.statusBar()->currentMessage().startsWith(
        QStringLiteral("Camera and location details were removed from ")))
        << w.statusBar()->currentMessage().toStdString();
    w.statusBar()->clearMessage();
    EXPECT_FALSE(w.statusBar()->isVisible());
}

} // namespace
} // namespace inkwick::test
