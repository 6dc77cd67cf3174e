// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "app/CommandTable.h"
#include "app/OptionsDialog.h"
#include "app/WritingAids.h"
#include "editor/SpellCheck.h"
#include "settings/SettingsFile.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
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

// A missing action is recorded by name as a failure, but null is still returned, and callers use
// the result directly. A mistyped name therefore ends in a crash after that message.
QAction* item(MainWindow& w, const char* name) {
    auto* action = w.findChild<QAction*>(QLatin1String(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
}

// Walks to an item of the Edit menu with the keyboard, as a person does.
void chooseFromEdit(MainWindow& w, Qt::Key accessKey) {
    QTest::keyClick(&w.entry(), Qt::Key_E, Qt::AltModifier);
    // Alt+E must have opened a popup, or there is nothing to send the access key to. The ASSERT
    // leaves only this helper; the calling test goes on.
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, accessKey);
}

TEST_F(WritingAidsTest, EditMenuUndoesRedoesAndUsesTheClipboard) {
    MainWindow& w = startedWindow();
    w.entry().setText(QString());
    // Without this, setting the text could itself be undone, and the first undo would not be sure
    // to concern the typed letters.
    w.entry().document()->clearUndoRedoStacks();
    QTest::keyClicks(&w.entry(), QStringLiteral("one"));

    // Ctrl+Z, then both redo keys, in the box and with the focus elsewhere in the window.
    QTest::keyClick(&w.entry(), Qt::Key_Z, Qt::ControlModifier);
    // The three letters typed in a row come back as one undo step, not letter by letter.
    EXPECT_EQ(w.entry().text(), QString());
    QTest::keyClick(&w.entry(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.entry().text(), QStringLiteral("one"));
    // With the focus on a button the keys no longer go to the entry, so these undos and redos have
    // to work for the window as a whole.
    w.control<QToolButton>("cmdBold")->setFocus();
    QTest::keyClick(w.control<QToolButton>("cmdBold"), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.entry().text(), QString());
    QTest::keyClick(w.control<QToolButton>("cmdBold"), Qt::Key_Z,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.entry().text(), QStringLiteral("one"));
    w.entry().setFocus();

    // The items from the menu, by their access keys.
    w.entry().setSelStart(0);
    // From here the text goes through fixed stages: "on" of "one" is copied, then cut to leave
    // "e", and pasted behind the "e" to give "eon". Undo returns to "e" and redo to "eon".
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
    // Moving the selection start dropped the selection. The items are checked without opening the
    // menu, so they must follow the selection by themselves.
    EXPECT_FALSE(item(w, "mnuEditCut")->isEnabled());
    EXPECT_FALSE(item(w, "mnuEditCopy")->isEnabled());
    // "on" is still on the clipboard from the cut, so there is something to paste.
    EXPECT_TRUE(item(w, "mnuEditPaste")->isEnabled());
    EXPECT_TRUE(item(w, "mnuEditUndo")->isEnabled());

    // A published entry is read-only: its text is only copied, never undone or pasted into.
    w.entry().setReadOnly(true);
    w.control<QMenu>("mnuEdit")->popup(
        QPoint(0, 0)); // the items are brought up to date as the menu opens
    w.control<QMenu>("mnuEdit")->hide();
    EXPECT_FALSE(item(w, "mnuEditUndo")->isEnabled());
    EXPECT_FALSE(item(w, "mnuEditPaste")->isEnabled());
    // Triggering the items directly, past the menu, must leave the text alone too.
    item(w, "mnuEditUndo")->trigger();
    item(w, "mnuEditPaste")->trigger();
    EXPECT_EQ(w.entry().text(), QStringLiteral("eon"));
}

// Runs `action`, which opens a modal dialog, and `answer` on the dialog once it shows.
void answerModal(const std::function<void()>& action, const std::function<void(QWidget&)>& answer) {
    // A modal dialog holds up `action` until it closes, so the answer has to come from a timer
    // that fires inside the dialog's own event loop. The timer is therefore started first.
    // `answer` must get the dialog closed, or `action` never returns; when no dialog comes,
    // `answer` is never run.
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before answering, so that an answer which lets events run is not started a
            // second time.
            timer.stop();
            answer(*modal);
        }
    });
    timer.start();
    action();
}

// The span of `after` that differs from `before`: from the first character that differs to
// behind the last.
std::pair<int, int> changedSpan(const QString& before, const QString& after) {
    // The common beginning is counted first, then the common end; what lies between them in
    // `after` is the change. A pure deletion gives an empty span: "abc" to "ac" has one letter in
    // common at each end and gives 1 to 1.
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The end may not reach into the beginning already counted. From "aa" to "aaa" the prefix
    // takes 2, which leaves 0 for the suffix and the span 2 to 3; without the limit the suffix
    // would be 2 and the span would end before it starts.
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {int(prefix), int(after.size() - suffix)};
}

// Every command that changes the entry, undone from the Edit menu and redone: the undo leaves
// the caret where it stood before the command, so the next letter lands there, and the redo
// leaves it inside what the command changed. The letters typed after the undos would
// otherwise go to the top of the entry.
TEST_F(WritingAidsTest, UndoAndRedoOfEveryCommandLeaveTheCaretAtTheChange) {
    MainWindow& w = startedWindow();
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("line %1 text\r\n").arg(i);
    // "40" on line 40 is selected, the caret behind it.
    const int selected = int(text.indexOf(QStringLiteral("line 40 "))) + 5;
    // One small picture serves both image commands, from a file and from the clipboard.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);

    // Gives back a function instead of triggering at once, so the table can hold each command and
    // the loop below can run it when its turn comes.
    const auto trigger = [&](const char* name) { return [&w, name] { item(w, name)->trigger(); }; };
    const auto withDialog = [](std::function<void()> run, std::function<void(QWidget&)> answer) {
        // Both functions are copied into the result, because it is called long after withDialog()
        // has returned.
        return [run, answer] { answerModal(run, answer); };
    };
    const struct {
        const char* command;
        std::function<void()> run;
    } cases[] = {
        {"cmdTitleh4",
         [&] {
             // Prompt answers are queued when the case runs, not when the table is built, so each
             // command finds its own answer.
             ui.promptAnswers.push_back(QStringLiteral("Undo"));
             trigger("cmdTitleh4")();
         }},
        {"cmdTitleh5",
         [&] {
             ui.promptAnswers.push_back(QStringLiteral("Redo"));
             trigger("cmdTitleh5")();
         }},
        {"cmdLeftAngle", trigger("cmdLeftAngle")},
        {"cmdRightAngle", trigger("cmdRightAngle")},
        {"cmdQuote", trigger("cmdQuote")},
        {"cmdAmp", trigger("cmdAmp")},
        {"cmdCopy", trigger("cmdCopy")},
        {"cmdPound", trigger("cmdPound")},
        {"cmdBold", trigger("cmdBold")},
        {"cmdItalic", trigger("cmdItalic")},
        {"cmdUnderline", trigger("cmdUnderline")},
        {"cmdLeft", trigger("cmdLeft")},
        {"cmdCentre", trigger("cmdCentre")},
        {"cmdRight", trigger("cmdRight")},
        {"cmdSub", trigger("cmdSub")},
        {"cmdSup", trigger("cmdSup")},
        {"cmdTable",
         withDialog(trigger("cmdTable"),
                    [](QWidget& dialog) {
                        // The table is made with whatever the dialog offers, since any change to
                        // the text will do here.
                        dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
                    })},
        {"cmdAnchor",
         [&] {
             ui.promptAnswers.push_back(QStringLiteral("https://example.org/"));
             trigger("cmdAnchor")();
         }},
        {"cmdFindReplace",
         withDialog(trigger("cmdFindReplace"),
                    [](QWidget& dialog) {
                        // "text" stands on each of the 60 lines, so the replacements can lie far
                        // apart. Whatever is replaced must still come back with a single undo
                        // below.
                        dialog.findChild<QLineEdit*>(QStringLiteral("txtFind"))
                            ->setText(QStringLiteral("text"));
                        dialog.findChild<QLineEdit*>(QStringLiteral("txtReplace"))
                            ->setText(QStringLiteral("words"));
                        dialog.findChild<QPushButton*>(QStringLiteral("cmdAll"))->click();
                        dialog.close();
                    })},
        {"cmdImage",
         [&] {
             // The picture is written to the temporary folder first, because the file chooser's
             // scripted answer has to name a real file.
             const QString file = root.filePath(QStringLiteral("red.bmp"));
             picture.save(file);
             ui.fileAnswers.push_back(file);
             ui.promptAnswers.push_back(QStringLiteral("Red"));
             trigger("cmdImage")();
         }},
        {"cmdClipImg",
         [&] {
             // The picture comes from the scripted Ui's clipboard, whereas the paste case below
             // fills the application's real one.
             ui.clipboard = picture;
             ui.promptAnswers.push_back(QStringLiteral("Red"));
             trigger("cmdClipImg")();
         }},
        {"mnuEditPaste",
         [&] {
             // The pasted text has a bare line feed while the entry's lines end in "\r\n", so the
             // paste also adds a line.
             QApplication::clipboard()->setText(QStringLiteral("pasted\nover two lines"));
             trigger("mnuEditPaste")();
         }},
        {"mnuEditCut", trigger("mnuEditCut")},
    };
    // Every command on the entry's text is here.
    for (const Command& row : CommandTable::rows()) {
        if (row.scope != CommandScope::Entry)
            continue;
        EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [&](const auto& c) {
            // The names are compared by content, as equal literals in two files need not share an
            // address.
            return qstrcmp(c.command, row.name) == 0;
        })) << row.name;
    }

    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Every command starts from the same text, selection and empty undo history, so the one
        // undo below can only concern that command.
        w.entry().setText(text);
        w.entry().document()->clearUndoRedoStacks();
        QApplication::setActiveWindow(&w);
        w.entry().setFocus();
        w.entry().setSelStart(selected);
        w.entry().setSelLength(2);
        c.run();
        const QString done = w.entry().text();
        // A command that changed nothing would make the undo checks meaningless, so the case stops
        // here and prints the messages shown, which may give the reason.
        ASSERT_NE(done, text) << ui.messageTexts().join('\n').toStdString();

        // A command's dialog may have taken the activation, and the focus and the keys below need
        // the main window to be active.
        QApplication::setActiveWindow(&w);
        w.entry().setFocus();
        item(w, "mnuEditUndo")->trigger();
        ASSERT_EQ(w.entry().text(), text);
        // The caret stands behind "40" and the selection is not brought back. Were it still
        // selected, the next letter would replace it.
        EXPECT_EQ(w.entry().selStart(), selected + 2);
        item(w, "mnuEditRedo")->trigger();
        ASSERT_EQ(w.entry().text(), done);
        const auto [from, to] = changedSpan(text, done);
        // Both ends of the span count as inside. For the cut of "40" the span is empty, from
        // `selected` to `selected`, so the caret must be exactly there.
        EXPECT_GE(w.entry().selStart(), from);
        EXPECT_LE(w.entry().selStart(), to);

        item(w, "mnuEditUndo")->trigger();
        EXPECT_EQ(w.entry().selStart(), selected + 2);
        QTest::keyClicks(&w.entry(), QStringLiteral("Q"));
        EXPECT_EQ(w.entry().text(), QString(text).insert(selected + 2, u'Q'));
    }

    // The automatic "&nbsp; " of a second space undoes with the space, the caret behind the
    // first one.
    w.entry().setText(text);
    // The history starts empty again, so the undo can only reach the two spaces typed next.
    w.entry().document()->clearUndoRedoStacks();
    w.entry().setSelStart(selected + 1); // between the 4 and the 0
    QTest::keyClick(&w.entry(), Qt::Key_Space);
    QTest::keyClick(&w.entry(), Qt::Key_Space);
    // The first space goes in as typed; the second turns both into "&nbsp; ", so "40" reads
    // "4&nbsp; 0".
    ASSERT_EQ(w.entry().text(), QString(text).insert(selected + 1, QStringLiteral("&nbsp; ")));
    item(w, "mnuEditUndo")->trigger();
    // One undo takes back the second space with its replacement but keeps the first space: "4 0".
    EXPECT_EQ(w.entry().text(), QString(text).insert(selected + 1, u' '));
    // One place for the "4" and one for the space that stayed.
    EXPECT_EQ(w.entry().selStart(), selected + 2);
    QTest::keyClicks(&w.entry(), QStringLiteral("S"));
    EXPECT_EQ(w.entry().text(), QString(text).insert(selected + 1, QStringLiteral(" S")));
}

// Highlighting is kept in the layout of each block, not in the text or its own formats, so this is
// where to look for it. Marks from the colouring and from the spelling check count alike.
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
    // Highlighting still waiting in the event loop is let through before the formats are read.
    QCoreApplication::processEvents();
    // Needed before tagColour() is called, which takes the first format without looking whether
    // there is one.
    ASSERT_TRUE(anyFormats(w.entry()));
    const auto tagColour = [&] {
        return w.entry().document()->begin().layout()->formats().first().format.foreground();
    };
    const QBrush onLight = tagColour();
    // Taken from the present look, so that only the two colours change.
    EditorLook dark = w.editorLook();
    dark.foreColour = 0xFFFFFF;
    dark.backColour = 0x000000;
    w.setEditorLook(dark);
    QCoreApplication::processEvents();
    EXPECT_NE(tagColour(), onLight);
    // On the dark background the tag must not just change but get lighter, or it would be hard to
    // read.
    EXPECT_GT(tagColour().color().lightnessF(), onLight.color().lightnessF());

    QAction* colour = item(w, "mnuViewColour");
    QAction* spelling = item(w, "mnuToolsSpelling");
    EXPECT_TRUE(colour->isCheckable() && colour->isChecked());
    EXPECT_TRUE(spelling->isCheckable() && spelling->isChecked());
    colour->trigger();
    spelling->trigger();
    QCoreApplication::processEvents();
    // With both switches off no mark of either kind may be left.
    EXPECT_FALSE(anyFormats(w.entry()));
    w.close();
    SettingsFile saved;
    saved.LoadFile(datfile());
    EXPECT_EQ(saved.GetValue(QStringLiteral("HTMLColours")), QStringLiteral("False"));
    EXPECT_EQ(saved.GetValue(QStringLiteral("SpellCheck")), QStringLiteral("False"));

    // The first window is destroyed before the second is made; makeWindow() alone would build the
    // new one while the old still exists. `w` and the actions taken from it must not be used from
    // here on.
    window.reset();
    MainWindow& again = makeWindow();
    ASSERT_TRUE(again.startUp());
    EXPECT_FALSE(item(again, "mnuViewColour")->isChecked());
    EXPECT_FALSE(item(again, "mnuToolsSpelling")->isChecked());
    // The text has a tag for the colouring and a wrong word for the spelling check, so either
    // switch coming back on could show.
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
        // The dialog is built directly and given its languages by hand, so the result does not
        // depend on the dictionaries installed on the machine.
        OptionsDialog dialog(w.context(), w.editorLook(), {}, &w);
        auto* languages = dialog.findChild<QComboBox*>(QStringLiteral("cmbSpelling"));
        auto* note = dialog.findChild<QLabel*>(QStringLiteral("lblSpellingNote"));
        ASSERT_TRUE(languages && note);
        dialog.setSpelling({QStringLiteral("en_GB"), QStringLiteral("en_US")},
                           QStringLiteral("en_US"));
        EXPECT_EQ(languages->currentData().toString(), QStringLiteral("en_US"));
        EXPECT_EQ(languages->itemText(0), QStringLiteral("English, United Kingdom (en_GB)"));
        // The dialog is never shown here, so isVisible() would be false for any of its parts.
        // isHidden() tells whether the note itself was hidden.
        EXPECT_TRUE(note->isHidden());
        languages->setCurrentIndex(0);
        // The spy starts after the selection was changed, so it counts only what OK sends.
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
        // Without a dictionary OK sends no signal at all, not one with an empty language.
        EXPECT_EQ(chosen.count(), 0);
    }
}

// A language chosen in Options while the check is off is the one that checks once it is
// switched on again.
TEST_F(WritingAidsTest, ALanguageChosenWhileTheCheckIsOffChecksWhenItComesOn) {
    QTemporaryDir dictionaries;
    // Kept to be put back at the end, as the variable belongs to the whole process.
    const QByteArray oldConfig = qgetenv("ENCHANT_CONFIG_DIR");
    // Enchant looks for the user's dictionaries here. The folder is set and filled before the
    // window is made, so the two languages are there when its spelling check starts.
    qputenv("ENCHANT_CONFIG_DIR", dictionaries.path().toUtf8());
    QDir(dictionaries.path()).mkpath(QStringLiteral("hunspell"));
    // Two made-up languages with one word each: "cat" is right only in xx_XX and "chat" only in
    // yy_YY. Which word passes shows which dictionary is loaded. The first line of a .dic file is
    // its number of words.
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
    // Goes the way a user does: a fresh dialog filled by prepare(), a language picked and OK
    // clicked.
    const auto choose = [&](const QString& language) {
        OptionsDialog dialog(w.context(), w.editorLook(), {}, &w);
        aids->prepare(dialog);
        auto* languages = dialog.findChild<QComboBox*>(QStringLiteral("cmbSpelling"));
        ASSERT_NE(languages, nullptr);
        const int index = languages->findData(language);
        // findData() gives -1 for a language that is not offered. The ASSERT leaves only this
        // lambda, so the test goes on to the checks after it.
        ASSERT_GE(index, 0) << language.toStdString();
        languages->setCurrentIndex(index);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        // Loading may still be going on after OK, and the language must not be asked for before it
        // is done.
        aids->spelling().waitForLoad();
    };
    choose(QStringLiteral("xx_XX"));
    EXPECT_EQ(aids->spelling().language(), QStringLiteral("xx_XX"));

    QAction* spelling = item(w, "mnuToolsSpelling");
    spelling->trigger(); // off
    // Chosen while the check is off, so the choice has to be remembered until the next trigger.
    choose(QStringLiteral("yy_YY"));
    spelling->trigger(); // on
    aids->spelling().waitForLoad();
    EXPECT_EQ(aids->spelling().language(), QStringLiteral("yy_YY"));
    // The words prove that the dictionary itself was changed, not just the language's name.
    EXPECT_TRUE(aids->spelling().isCorrect(QStringLiteral("chat")));
    EXPECT_FALSE(aids->spelling().isCorrect(QStringLiteral("cat")));

    // A null value means that the variable was not set before, which is not the same as set but
    // empty, so it is removed rather than set to nothing.
    if (oldConfig.isNull())
        qunsetenv("ENCHANT_CONFIG_DIR");
    else
        qputenv("ENCHANT_CONFIG_DIR", oldConfig);
}

} // namespace
} // namespace inkwick::test
