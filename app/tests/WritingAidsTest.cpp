// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "app/OptionsDialog.h"
#include "app/WritingAids.h"
#include "editor/SpellCheck.h"
#include "settings/SettingsFile.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

namespace inkwick::test {
namespace {

using WritingAidsTest = WindowFixture;

QAction* item(MainWindow& w, const char* name) {
    auto* action = w.findChild<QAction*>(QLatin1String(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
}

// Walks to an item of the Edit menu with the keyboard, as a person does.
void chooseFromEdit(MainWindow& w, Qt::Key accessKey) {
    QTest::keyClick(&w.entry(), Qt::Key_E, Qt::AltModifier);
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, accessKey);
}

TEST_F(WritingAidsTest, EditMenuUndoesRedoesAndUsesTheClipboard) {
    MainWindow& w = startedWindow();
    w.entry().setText(QString());
    w.entry().document()->clearUndoRedoStacks();
    QTest::keyClicks(&w.entry(), QStringLiteral("one"));

    // Ctrl+Z, then both redo keys, in the box and with the focus elsewhere in the window.
    QTest::keyClick(&w.entry(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.entry().text(), QString());
    QTest::keyClick(&w.entry(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.entry().text(), QStringLiteral("one"));
    w.control<QToolButton>("cmdBold")->setFocus();
    QTest::keyClick(w.control<QToolButton>("cmdBold"), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.entry().text(), QString());
    QTest::keyClick(w.control<QToolButton>("cmdBold"), Qt::Key_Z,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.entry().text(), QStringLiteral("one"));
    w.entry().setFocus();

    // The items from the menu, by their access keys.
    w.entry().setSelStart(0);
    w.entry().setSelLength(2);
    chooseFromEdit(w, Qt::Key_C);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("on"));
    chooseFromEdit(w, Qt::Key_T);
    EXPECT_EQ(w.entry().text(), QStringLiteral("e"));
    w.entry().setSelStart(1);
    chooseFromEdit(w, Qt::Key_P);
    EXPECT_EQ(w.entry().text(), QStringLiteral("eon"));
    chooseFromEdit(w, Qt::Key_U);
    EXPECT_EQ(w.entry().text(), QStringLiteral("e"));
    chooseFromEdit(w, Qt::Key_R);
    EXPECT_EQ(w.entry().text(), QStringLiteral("eon"));

    // The items follow what can be done: nothing selected, nothing to cut or copy.
    w.entry().setSelStart(0);
    EXPECT_FALSE(item(w, "mnuEditCut")->isEnabled());
    EXPECT_FALSE(item(w, "mnuEditCopy")->isEnabled());
    EXPECT_TRUE(item(w, "mnuEditPaste")->isEnabled());
    EXPECT_TRUE(item(w, "mnuEditUndo")->isEnabled());

    // A published entry is read-only: its text is only copied, never undone or pasted into.
    w.entry().setReadOnly(true);
    w.control<QMenu>("mnuEdit")->popup(
        QPoint(0, 0)); // the items are brought up to date as the menu opens
    w.control<QMenu>("mnuEdit")->hide();
    EXPECT_FALSE(item(w, "mnuEditUndo")->isEnabled());
    EXPECT_FALSE(item(w, "mnuEditPaste")->isEnabled());
    item(w, "mnuEditUndo")->trigger();
    item(w, "mnuEditPaste")->trigger();
    EXPECT_EQ(w.entry().text(), QStringLiteral("eon"));
}

bool anyFormats(const EntryEdit& entry) {
    for (QTextBlock b = entry.document()->begin(); b.isValid(); b = b.next()) {
        if (!b.layout()->formats().isEmpty())
            return true;
    }
    return false;
}

// The colouring follows the box's colours, and the switches of colouring and spelling are
// kept in the settings file for the next run.
TEST_F(WritingAidsTest, ColouringFollowsTheLookAndTheSwitchesStayForTheNextRun) {
    MainWindow& w = startedWindow();
    w.entry().setText(QStringLiteral("<b>bold</b>"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(anyFormats(w.entry()));
    const auto tagColour = [&] {
        return w.entry().document()->begin().layout()->formats().first().format.foreground();
    };
    const QBrush onLight = tagColour();
    EditorLook dark = w.editorLook();
    dark.foreColour = 0xFFFFFF;
    dark.backColour = 0x000000;
    w.setEditorLook(dark);
    QCoreApplication::processEvents();
    EXPECT_NE(tagColour(), onLight);
    EXPECT_GT(tagColour().color().lightnessF(), onLight.color().lightnessF());

    QAction* colour = item(w, "mnuViewColour");
    QAction* spelling = item(w, "mnuToolsSpelling");
    EXPECT_TRUE(colour->isCheckable() && colour->isChecked());
    EXPECT_TRUE(spelling->isCheckable() && spelling->isChecked());
    colour->trigger();
    spelling->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(anyFormats(w.entry()));
    w.close();
    SettingsFile saved;
    saved.LoadFile(datfile());
    EXPECT_EQ(saved.GetValue(QStringLiteral("HTMLColours")), QStringLiteral("False"));
    EXPECT_EQ(saved.GetValue(QStringLiteral("SpellCheck")), QStringLiteral("False"));

    window.reset();
    MainWindow& again = makeWindow();
    ASSERT_TRUE(again.startUp());
    EXPECT_FALSE(item(again, "mnuViewColour")->isChecked());
    EXPECT_FALSE(item(again, "mnuToolsSpelling")->isChecked());
    again.entry().setText(QStringLiteral("<b>bold</b> mispelt"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(anyFormats(again.entry()));
    item(again, "mnuViewColour")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(anyFormats(again.entry()));
}

// Options offers the installed dictionaries; without any it says that spelling is not
// checked, and OK gives no language.
TEST_F(WritingAidsTest, OptionsChoosesTheSpellingLanguageOrSaysThereIsNoDictionary) {
    MainWindow& w = startedWindow();
    w.values().blogfolurl = QStringLiteral("https://blog.example.org");
    {
        OptionsDialog dialog(w.context(), w.editorLook(), {}, &w);
        auto* languages = dialog.findChild<QComboBox*>(QStringLiteral("cmbSpelling"));
        auto* note = dialog.findChild<QLabel*>(QStringLiteral("lblSpellingNote"));
        ASSERT_TRUE(languages && note);
        dialog.setSpelling({QStringLiteral("en_GB"), QStringLiteral("en_US")},
                           QStringLiteral("en_US"));
        EXPECT_EQ(languages->currentData().toString(), QStringLiteral("en_US"));
        EXPECT_EQ(languages->itemText(0), QStringLiteral("English, United Kingdom (en_GB)"));
        EXPECT_TRUE(note->isHidden());
        languages->setCurrentIndex(0);
        QSignalSpy chosen(&dialog, &OptionsDialog::spellingLanguageChosen);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        ASSERT_EQ(chosen.count(), 1) << ui.messageTexts().join("|").toStdString();
        EXPECT_EQ(chosen.first().first().toString(), QStringLiteral("en_GB"));
    }
    {
        OptionsDialog dialog(w.context(), w.editorLook(), {}, &w);
        dialog.setSpelling({}, QString());
        auto* languages = dialog.findChild<QComboBox*>(QStringLiteral("cmbSpelling"));
        auto* note = dialog.findChild<QLabel*>(QStringLiteral("lblSpellingNote"));
        EXPECT_FALSE(languages->isEnabled());
        EXPECT_FALSE(note->isHidden());
        EXPECT_TRUE(note->text().startsWith(QStringLiteral("No spelling dictionary")));
        QSignalSpy chosen(&dialog, &OptionsDialog::spellingLanguageChosen);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        EXPECT_EQ(chosen.count(), 0);
    }
}

// A language chosen in Options while the check is off is the one that checks once it is
// switched on again.
TEST_F(WritingAidsTest, ALanguageChosenWhileTheCheckIsOffChecksWhenItComesOn) {
    QTemporaryDir dictionaries;
    const QByteArray oldConfig = qgetenv("ENCHANT_CONFIG_DIR");
    qputenv("ENCHANT_CONFIG_DIR", dictionaries.path().toUtf8());
    QDir(dictionaries.path()).mkpath(QStringLiteral("hunspell"));
    for (const auto& [language, word] : {std::pair{"xx_XX", "cat"}, std::pair{"yy_YY", "chat"}}) {
        write(dictionaries.filePath(QStringLiteral("hunspell/%1.aff").arg(language)),
              "SET UTF-8\n");
        write(dictionaries.filePath(QStringLiteral("hunspell/%1.dic").arg(language)),
              QByteArray("1\n") + word + '\n');
    }
    MainWindow& w = startedWindow();
    w.values().blogfolurl = QStringLiteral("https://blog.example.org");
    auto* aids = w.findChild<WritingAids*>();
    ASSERT_NE(aids, nullptr);
    const auto choose = [&](const QString& language) {
        OptionsDialog dialog(w.context(), w.editorLook(), {}, &w);
        aids->prepare(dialog);
        auto* languages = dialog.findChild<QComboBox*>(QStringLiteral("cmbSpelling"));
        ASSERT_NE(languages, nullptr);
        const int index = languages->findData(language);
        ASSERT_GE(index, 0) << language.toStdString();
        languages->setCurrentIndex(index);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        aids->spelling().waitForLoad();
    };
    choose(QStringLiteral("xx_XX"));
    EXPECT_EQ(aids->spelling().language(), QStringLiteral("xx_XX"));

    QAction* spelling = item(w, "mnuToolsSpelling");
    spelling->trigger(); // off
    choose(QStringLiteral("yy_YY"));
    spelling->trigger(); // on
    aids->spelling().waitForLoad();
    EXPECT_EQ(aids->spelling().language(), QStringLiteral("yy_YY"));
    EXPECT_TRUE(aids->spelling().isCorrect(QStringLiteral("chat")));
    EXPECT_FALSE(aids->spelling().isCorrect(QStringLiteral("cat")));

    if (oldConfig.isNull())
        qunsetenv("ENCHANT_CONFIG_DIR");
    else
        qputenv("ENCHANT_CONFIG_DIR", oldConfig);
}

} // namespace
} // namespace inkwick::test
