// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "app/CommandTable.h"
#include "app/UploadCommand.h"
#include "editor/EditorCommands.h"
#include "testsupport/MemoryEntryBox.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>

#include <map>
#include <set>

namespace inkwick::test {
namespace {

// The window's side of the table, recording what it was asked to run.
class RecordingTargets final : public CommandTargets {
public:
    // Keeps only a reference, so the editor must outlive this object; the test declares it first
    // for that reason.
    explicit RecordingTargets(EditorCommands& editor) : m_editor(editor) {}

    // Rows that edit the entry reach the real EditorCommands through here and leave no line in
    // `ran`; their effect is read from the entry box instead.
    EditorCommands& editor() override { return m_editor; }
    void cmdTable_Click() override { ran << "cmdTable_Click"; }
    void cmdFindReplace_Click() override { ran << "cmdFindReplace_Click"; }
    void cmdImage_Click() override { ran << "cmdImage_Click"; }
    void cmdClipImg_Click() override { ran << "cmdClipImg_Click"; }
    void mnuFileNew_Click() override { ran << "mnuFileNew_Click"; }
    void mnuFilePreview_Click() override { ran << "mnuFilePreview_Click"; }
    void mnuFileAdd_Click() override { ran << "mnuFileAdd_Click"; }
    void mnuFileUpload_Click() override { ran << "mnuFileUpload_Click"; }
    void mnuFilePublished_Click() override { ran << "mnuFilePublished_Click"; }
    void mnuFileCancelEdit_Click() override { ran << "mnuFileCancelEdit_Click"; }
    void mnuFileExit_Click() override { ran << "mnuFileExit_Click"; }
    void mnuEditUndo_Click() override { ran << "mnuEditUndo_Click"; }
    void mnuEditRedo_Click() override { ran << "mnuEditRedo_Click"; }
    void mnuEditCut_Click() override { ran << "mnuEditCut_Click"; }
    void mnuEditCopy_Click() override { ran << "mnuEditCopy_Click"; }
    void mnuEditPaste_Click() override { ran << "mnuEditPaste_Click"; }
    void mnuEditSelectAll_Click() override { ran << "mnuEditSelectAll_Click"; }
    void mnuViewLivePreview_Click(bool on) override {
        // The switch state becomes part of the recorded name, 1 for on and 0 for off, so a row
        // that passed the wrong state would not match the expected text.
        ran << QStringLiteral("mnuViewLivePreview_Click(%1)").arg(on);
    }
    void mnuViewColour_Click(bool on) override {
        ran << QStringLiteral("mnuViewColour_Click(%1)").arg(on);
    }
    void mnuViewCheckHtml_Click() override { ran << "mnuViewCheckHtml_Click"; }
    void mnuToolsSpelling_Click(bool on) override {
        ran << QStringLiteral("mnuToolsSpelling_Click(%1)").arg(on);
    }
    void mnuToolsOptions_Click() override { ran << "mnuToolsOptions_Click"; }
    void mnuHelpContents_Click() override { ran << "mnuHelpContents_Click"; }
    void mnuHelpAbout_Click() override { ran << "mnuHelpAbout_Click"; }
    void mnuHelpSendFeedback_Click() override { ran << "mnuHelpSendFeedback_Click"; }

    // Calls in the order they came. The test joins them with spaces, so a row that ran two
    // commands gives a text that matches no expected value.
    QStringList ran;

private:
    EditorCommands& m_editor;
};

using CommandTableWindowTest = WindowFixture;

QString withoutAccessKey(QString caption) {
    // Replaces each ampersand and the character after it by that character alone: "&Bold" becomes
    // "Bold", and "&&" becomes a single "&" because the second ampersand is the captured one.
    return caption.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
}

// Every row, triggered on an entry of one selected "x": what it writes there (as one undo
// step), asks, opens, or which of the window's commands it runs. A switch is switched on.
TEST(CommandTable, EveryRowRunsItsCommandOnTheEntry) {
    // Each value is the outcome text the loop below puts together: "prompt:" with the title asked,
    // then "window:" or "address:" with what was run or opened, then the entry's text if it
    // changed. For cmdAnchor that is the prompt title "Insert Link" followed by the link around x,
    // with the answer "T & U" escaped to "T &amp; U". A new row in the table needs a line here.
    const std::map<std::string, QString> expected = {
        {"cmdTitleh4", "prompt:New Blog Entry Section:<h4>T &amp; U</h4>\r\n\r\n"},
        {"cmdTitleh5", "prompt:New Blog Entry Subsection:<h5>T &amp; U</h5>\r\n\r\n"},
        {"cmdLeftAngle", "&lt;"},
        {"cmdRightAngle", "&gt;"},
        {"cmdQuote", "&quot;"},
        {"cmdAmp", "&amp;"},
        {"cmdCopy", "&copy;"},
        {"cmdPound", "&pound;"},
        {"cmdBold", "<b>x</b>"},
        {"cmdItalic", "<i>x</i>"},
        {"cmdUnderline", "<u>x</u>"},
        {"cmdLeft", "<p>x</p>"},
        {"cmdCentre", "<p align=\"center\">x</p>"},
        {"cmdRight", "<p align=\"right\">x</p>"},
        {"cmdSub", "<sub>x</sub>"},
        {"cmdSup", "<sup>x</sup>"},
        {"cmdTable", "window:cmdTable_Click"},
        {"cmdAnchor", "prompt:Insert Link:<a href=\"T &amp; U\" target=\"_blank\">x</a>"},
        {"cmdFindReplace", "window:cmdFindReplace_Click"},
        {"cmdImage", "window:cmdImage_Click"},
        {"cmdClipImg", "window:cmdClipImg_Click"},
        {"mnuFileNew", "window:mnuFileNew_Click"},
        {"mnuFilePreview", "window:mnuFilePreview_Click"},
        {"mnuFileAdd", "window:mnuFileAdd_Click"},
        {"mnuFileUpload", "window:mnuFileUpload_Click"},
        {"mnuFilePublished", "window:mnuFilePublished_Click"},
        {"mnuFileCancelEdit", "window:mnuFileCancelEdit_Click"},
        {"mnuFileExit", "window:mnuFileExit_Click"},
        {"mnuEditUndo", "window:mnuEditUndo_Click"},
        {"mnuEditRedo", "window:mnuEditRedo_Click"},
        {"mnuEditCut", "window:mnuEditCut_Click"},
        {"mnuEditCopy", "window:mnuEditCopy_Click"},
        {"mnuEditPaste", "window:mnuEditPaste_Click"},
        {"mnuEditSelectAll", "window:mnuEditSelectAll_Click"},
        {"mnuViewLivePreview", "window:mnuViewLivePreview_Click(1)"},
        {"mnuViewColour", "window:mnuViewColour_Click(1)"},
        {"mnuViewCheckHtml", "window:mnuViewCheckHtml_Click"},
        {"mnuToolsGoogle", "address:https://www.google.com/search?q=%78&client=inkwick"},
        {"mnuToolsSpelling", "window:mnuToolsSpelling_Click(1)"},
        {"mnuToolsOptions", "window:mnuToolsOptions_Click"},
        {"mnuHelpContents", "window:mnuHelpContents_Click"},
        {"mnuHelpAbout", "window:mnuHelpAbout_Click"},
        {"mnuHelpSendFeedback", "window:mnuHelpSendFeedback_Click"},
    };
    std::set<std::string> seen;
    for (const Command& row : CommandTable::rows()) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(seen.insert(row.name).second) << "two rows of one name";
        // Entry, user interface and targets are made anew for each row, so one command's text,
        // prompts or undo count cannot show up in the next row's outcome.
        MemoryEntryBox entry("x");
        // With x selected, a command that wraps gives "<b>x</b>" while one that inserts a
        // character replaces it and gives "&lt;", so the outcome also shows how the selection was
        // treated.
        entry.select(0, 1);
        ScriptedUi ui;
        // The ampersand in the answer shows whether the command escapes what the writer typed
        // before putting it into the HTML.
        ui.promptAnswers = {"T & U"};
        tarrow::Tarrow tarrow;
        EditorCommands editor(entry, ui, tarrow);
        RecordingTargets targets(editor);
        // Declared before the table, so it is destroyed after it; locals go in reverse order.
        QObject owner;
        const CommandTable table(targets, &owner);

        // Triggering a checkable action toggles it first, which is why the switches are expected
        // with 1.
        table.action(row.name)->trigger();
        QString outcome;
        // Only the first prompt's title is recorded; a row that asks nothing adds no prefix.
        if (!ui.prompts.isEmpty())
            outcome = "prompt:" + ui.prompts.first().title + ":";
        if (!targets.ran.isEmpty())
            outcome += "window:" + targets.ran.join(' ');
        else if (!ui.openedAddresses.isEmpty())
            outcome += "address:" + ui.openedAddresses.join(' ');
        // A changed text must come from exactly one edit block, so that one Undo takes the whole
        // command back. An unchanged text must have opened none, or Undo would gain an empty step.
        if (entry.text() != "x") {
            outcome += entry.text();
            EXPECT_EQ(entry.editBlocks, 1) << "one undo step";
        } else {
            EXPECT_EQ(entry.editBlocks, 0);
        }
        // Looked up with find, so a row missing from the map stops the test with its name instead
        // of being compared with an empty text.
        const auto wanted = expected.find(row.name);
        ASSERT_NE(wanted, expected.end()) << "a row the test does not know";
        EXPECT_EQ(outcome, wanted->second);
    }
    // Each row's name was new and was found in the map, so equal sizes mean that no expected
    // command lacks a row.
    EXPECT_EQ(seen.size(), expected.size());
}

// In the window: each row is one action, carried by its button or its menu item and added to
// the entry box; its tooltip names its caption and keys; no two actions share a key.
TEST_F(CommandTableWindowTest, EveryCommandIsOneActionThatItsButtonOrMenuItemCarries) {
    MainWindow& w = startedWindow();
    QList<QAction*> menuItems;
    // Takes the direct items of each menu only; an item in a submenu would not be found. Every
    // entry of the menu bar must have a menu, since it is used unchecked.
    for (QAction* top : w.menuBar()->actions())
        menuItems += top->menu()->actions();

    for (const Command& row : CommandTable::rows()) {
        SCOPED_TRACE(row.name);
        QAction* action = w.commands().action(row.name);
        // Comparing with a list of one also catches a second action of the same name. The button
        // may share the name because the search is by type as well.
        EXPECT_EQ(w.findChildren<QAction*>(QLatin1String(row.name)), QList<QAction*>{action});
        EXPECT_EQ(action->text(), row.caption);
        EXPECT_EQ(action->shortcuts(), row.shortcuts);
        const QString tip = action->toolTip();
        EXPECT_TRUE(tip.contains(withoutAccessKey(row.caption))) << tip.toStdString();
        // The tooltip writes keys the way the platform does, so the native form is looked for, not
        // the portable one.
        for (const QKeySequence& key : row.shortcuts)
            EXPECT_TRUE(tip.contains(key.toString(QKeySequence::NativeText))) << tip.toStdString();
        // A widget shortcut works only while a widget that carries the action has the focus, so
        // the entry box must carry the button commands for their keys to work while typing.
        EXPECT_TRUE(w.entry().actions().contains(action));

        auto* button = w.findChild<QToolButton*>(QLatin1String(row.name));
        if (row.hasButton()) {
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->defaultAction(), action);
            EXPECT_EQ(button->toolTip(), tip);
            EXPECT_FALSE(menuItems.contains(action));
            // Button commands act on the entry, so their keys are limited to the focused widget;
            // the menu items below answer anywhere in the window.
            EXPECT_EQ(action->shortcutContext(), Qt::WidgetShortcut);
        } else {
            EXPECT_EQ(button, nullptr);
            // Exactly one: the same action placed in two menus would be counted twice.
            EXPECT_EQ(menuItems.count(action), 1);
            EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
        }
    }

    // Every key of the window runs one command only: Qt runs none of two with the same key.
    std::map<QString, QString> owner;
    // Goes through all actions below the window, not just the table's rows, so a key clashing with
    // an action made elsewhere is found too.
    for (QAction* action : w.findChildren<QAction*>()) {
        for (const QKeySequence& key : action->shortcuts()) {
            // emplace keeps the first owner when the key is already there, so `at` then points to
            // the earlier action and the message can name both sides of the clash.
            const auto [at, fresh] = owner.emplace(key.toString(), action->objectName());
            EXPECT_TRUE(fresh) << key.toString().toStdString() << " is " << at->second.toStdString()
                               << " and " << action->objectName().toStdString();
        }
    }
    // The upload button runs the Upload item's command and names its key.
    QAction* upload = w.commands().action("mnuFileUpload");
    EXPECT_EQ(w.upload().button()->toolTip(),
              QStringLiteral("Send the listed files to the web server (F4)"));
    EXPECT_EQ(upload->shortcut(), QKeySequence(Qt::Key_F4));
    // Watches the action, not the button, so the click counts only if it goes through the shared
    // command, and a button wired to it twice would give 2.
    QSignalSpy uploads(upload, &QAction::triggered);
    w.upload().button()->click();
    EXPECT_EQ(uploads.size(), 1);
}

// What the buttons show stays as the manual and the screen readers know it.
TEST_F(CommandTableWindowTest, ButtonsShowTheirCharactersOrPicturesAndTheirShortcuts) {
    struct Case {
        const char* button;
        const char* toolTip;
        const char* character; // nullptr for a picture
    };
    // In a button's text an ampersand marks the next character as the access key, so "&<" shows as
    // "<" and "&&" shows as a single "&" without an access key.
    const Case cases[] = {
        {"cmdTitleh4", "Title (h4) (Ctrl+F4)", nullptr},
        {"cmdTitleh5", "Title (h5) (Ctrl+F5)", nullptr},
        {"cmdLeftAngle", "Less than sign (Ctrl+D)", "&<"},
        {"cmdRightAngle", "Greater than sign (Ctrl+G)", "&>"},
        {"cmdQuote", "Double quote (Ctrl+Q)", "&\""},
        {"cmdAmp", "Ampersand (Ctrl+1)", "&&"},
        {"cmdCopy", "Copyright sign (Ctrl+W)", "\u00A9"},
        {"cmdPound", "Pound (currency) sign (Ctrl+2)", "\u00A3"},
        {"cmdBold", "Bold (Ctrl+B)", nullptr},
        {"cmdItalic", "Italic (Ctrl+I)", nullptr},
        {"cmdUnderline", "Underline (Ctrl+U)", nullptr},
        {"cmdLeft", "Left align (Ctrl+L)", nullptr},
        {"cmdCentre", "Centre align (Ctrl+E)", nullptr},
        {"cmdRight", "Right align (Ctrl+R)", nullptr},
        {"cmdSub", "Subscript text (Ctrl+3)", nullptr},
        {"cmdSup", "Superscript text (Ctrl+4)", nullptr},
        {"cmdTable", "Insert table (Ctrl+T)", nullptr},
        {"cmdAnchor", "Insert hyperlink (Ctrl+K)", nullptr},
        {"cmdFindReplace", "Find and Replace (Ctrl+F)", nullptr},
        {"cmdImage", "Insert picture from file (Ctrl+J)", nullptr},
        {"cmdClipImg", "Insert picture from clipboard (Ctrl+,)", nullptr},
    };
    MainWindow& w = makeWindow();
    QStringList buttons;
    for (QToolButton* button : w.findChildren<QToolButton*>()) {
        // Qt adds tool buttons of its own to some widgets; the prefix leaves those out of the
        // count.
        if (button->objectName().startsWith(QLatin1String("cmd")))
            buttons << button->objectName();
    }
    // With the lookup of each name below, equal counts mean that no button is missing from the
    // list above. The cast avoids comparing signed with unsigned.
    EXPECT_EQ(buttons.size(), static_cast<qsizetype>(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto* button = w.findChild<QToolButton*>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.toolTip));
        if (c.character) {
            EXPECT_EQ(button->text(), QString::fromUtf8(c.character));
            // A button shows either a character or a picture, so the other one must be empty.
            EXPECT_TRUE(button->icon().isNull());
        } else {
            EXPECT_FALSE(button->icon().isNull());
        }
        EXPECT_EQ(button->accessibleName(), QString::fromUtf8(c.toolTip));
    }
}

// The entry's keys need the entry's own modifiers, and once the entry is published they do
// nothing to the locked box while Select All and Upload still work.
TEST_F(CommandTableWindowTest, EntryKeysWorkOnlyAsWrittenAndNotOnceTheEntryIsPublished) {
    MainWindow& w = startedWindow(QStringLiteral("Walk"));
    ui.clipboard = QImage();
    // Presses each entry command's key with `extra` added to its own modifiers: Ctrl+B with Shift
    // is sent as Ctrl+Shift+B, and with no extra it is sent as written. A dialog that opens is
    // closed and reported, since a modal one would otherwise hold up the test.
    const auto pressEveryEntryKey = [&](Qt::KeyboardModifiers extra) {
        for (QAction* action : w.commands().actions(CommandScope::Entry)) {
            // Takes the first combination of the first shortcut, so every entry command needs at
            // least one key.
            const QKeyCombination key = action->shortcut()[0];
            const QString shown = closeModalOpenedBy(
                [&] { QTest::keyClick(&w.entry(), key.key(), key.keyboardModifiers() | extra); });
            EXPECT_TRUE(shown.isEmpty())
                << action->objectName().toStdString() << " opened " << shown.toStdString();
        }
    };
    // Starts from an empty box, so any "<" or "&" found afterwards was put there by a key press.
    w.entry().setText(QString());
    // One sum over the three kinds of question. The lists only grow here, so an equal sum later
    // means that nothing was asked.
    const auto asked = ui.prompts.size() + ui.messages.size() + ui.fileDialogs.size();
    pressEveryEntryKey(Qt::ShiftModifier);
    pressEveryEntryKey(Qt::AltModifier);
    // Each of the commands writes a tag or a reference, or asks; a key may type its letter.
    EXPECT_FALSE(w.entry().text().contains(QLatin1Char('<'))) << w.entry().text().toStdString();
    EXPECT_FALSE(w.entry().text().contains(QLatin1Char('&'))) << w.entry().text().toStdString();
    EXPECT_EQ(ui.prompts.size() + ui.messages.size() + ui.fileDialogs.size(), asked);
    // Removes letters the modified keys may have typed, so that just "Hello" is published.
    w.entry().setText(QString());

    QTest::keyClicks(&w.entry(), QStringLiteral("Hello"));
    QTest::keyClick(&w.entry(), Qt::Key_F3);
    ASSERT_TRUE(w.entryAdded());
    // Read after publishing, because what must stay unchanged is the text the locked box holds
    // now.
    const QString closing = w.entry().text();
    const auto before = ui.prompts.size() + ui.messages.size() + ui.fileDialogs.size();
    // With no extra modifiers these are the very keys that work in an open entry.
    pressEveryEntryKey({});
    EXPECT_EQ(w.entry().text(), closing);
    EXPECT_EQ(ui.prompts.size() + ui.messages.size() + ui.fileDialogs.size(), before);
    // Disabled actions, not just a read-only box, keep the keys from asking for a title or a link.
    for (QAction* action : w.commands().actions(CommandScope::Entry))
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();

    // Select All is outside the entry scope and changes nothing, so it has to work on the locked
    // text, for instance to copy it.
    QTest::keyClick(&w.entry(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.entry().selText(), closing);
    QTest::keyClick(&w.entry(), Qt::Key_F4);
    // Must stop the test when it fails, since last() may not be called on an empty list.
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.last().title, QStringLiteral("Upload"));
}

} // namespace
} // namespace inkwick::test
