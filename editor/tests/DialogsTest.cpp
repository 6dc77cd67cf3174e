// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FindReplaceDialog.h"
#include "editor/TableDialog.h"

#include "testsupport/MemoryEntryBox.h"
#include "testsupport/ScriptedUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace inkwick;

namespace {

// The object names in the order Tab visits them, starting at first.
QStringList tabOrder(QWidget* first, int count) {
    // Follows Qt's focus chain from widget to widget, keeping the name of each one that Tab can
    // stop at. It ends after count names or one full round, so the list can be shorter than count.
    QStringList names;
    QWidget* w = first;
    while (names.size() < count) {
        // The chain also links widgets that Tab passes over, such as labels, so the policy bit
        // decides which names go in.
        if (w->focusPolicy() & Qt::TabFocus)
            names << w->objectName();
        w = w->nextInFocusChain();
        // The chain is a ring. Without this stop, a count above the number of tab stops would keep
        // the loop going round for good.
        if (w == first)
            break;
    }
    return names;
}

TEST(FindReplaceDialog, ControlsAndTheirStartState) {
    test::MemoryEntryBox entry;
    test::ScriptedUi ui;
    FindReplaceDialog dialog(entry, ui);
    EXPECT_EQ(dialog.windowTitle(), "Find and Replace");
    EXPECT_EQ(dialog.lblFind->text(), "Fi&nd what:");
    EXPECT_EQ(dialog.lblFind->buddy(), dialog.txtFind);
    EXPECT_EQ(dialog.lblReplace->text(), "Re&place with:");
    EXPECT_EQ(dialog.lblReplace->buddy(), dialog.txtReplace);
    EXPECT_EQ(dialog.chkCase->text(), "Match &case");
    EXPECT_FALSE(dialog.chkCase->isChecked());
    EXPECT_EQ(dialog.cmdFind->text(), "&Find Next");
    EXPECT_EQ(dialog.cmdReplace->text(), "&Replace");
    EXPECT_EQ(dialog.cmdAll->text(), "Replace &All");
    EXPECT_EQ(dialog.cmdCancel->text(), "Cancel");
    EXPECT_TRUE(dialog.cmdFind->isDefault());
    EXPECT_EQ(tabOrder(dialog.txtFind, 7),
              (QStringList{"txtFind", "txtReplace", "chkCase", "cmdFind", "cmdReplace", "cmdAll",
                           "cmdCancel"}));

    // With nothing to find, the three search buttons are shut. Typing one letter opens them and
    // clearing the field shuts them again.
    for (QPushButton* b : {dialog.cmdFind, dialog.cmdReplace, dialog.cmdAll})
        EXPECT_FALSE(b->isEnabled());
    dialog.txtFind->setText("x");
    for (QPushButton* b : {dialog.cmdFind, dialog.cmdReplace, dialog.cmdAll})
        EXPECT_TRUE(b->isEnabled());
    dialog.txtFind->clear();
    EXPECT_FALSE(dialog.cmdAll->isEnabled());
}

TEST(FindReplaceDialog, ButtonsWorkOnTheEntryAndTheDialogKeepsItsContents) {
    test::MemoryEntryBox entry("Aaa aa");
    test::ScriptedUi ui;
    FindReplaceDialog dialog(entry, ui);
    dialog.show();
    dialog.txtFind->setText("aa");
    dialog.chkCase->setChecked(true);
    // With the case matched, "aa" is first found at 1 in "Aaa aa". A search that ignored case
    // would already stop at 0, on "Aa".
    dialog.cmdFind->click();
    EXPECT_EQ(entry.selStart(), 1);
    EXPECT_EQ(entry.selLength(), 2);
    dialog.txtReplace->setText("b");
    // Replace writes over the match that Find Next selected, giving "Ab aa", and then moves on to
    // the next match, at 3.
    dialog.cmdReplace->click();
    EXPECT_EQ(entry.text(), "Ab aa");
    EXPECT_EQ(entry.selStart(), 3);
    dialog.chkCase->setChecked(false);
    dialog.txtReplace->setText("");
    // An empty replacement deletes each match. In "Ab aa" only the pair at 3 goes, and the space
    // before it stays.
    dialog.cmdAll->click();
    EXPECT_EQ(entry.text(), "Ab ");
    EXPECT_EQ(ui.messageTexts(), QStringList{"Inkwick has finished searching"});
    EXPECT_EQ(dialog.cursor().shape(), Qt::ArrowCursor);

    // Escape and Cancel hide the dialog. The same object is shown again, so the search text and
    // the case box must still be as they were left.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    EXPECT_EQ(dialog.txtFind->text(), "aa");
    EXPECT_FALSE(dialog.chkCase->isChecked());
    dialog.cmdCancel->click();
    EXPECT_FALSE(dialog.isVisible());
}

// Text copied from the entry across a break comes to the fields with LF; it finds, and
// replaces with, the entry's CR LF.
TEST(FindReplaceDialog, TextPastedWithALineBreakFindsTheEntrysBreak) {
    test::MemoryEntryBox entry("one\r\nfoo\r\nbar foo\r\nbar");
    test::ScriptedUi ui;
    FindReplaceDialog dialog(entry, ui);
    dialog.show();
    dialog.txtFind->setText("foo\nbar");
    dialog.cmdFind->click();
    // The entry counts CR and LF as two positions: "one" and its break fill 0 to 4, so the match
    // starts at 5. Its length is 3 + 2 + 3 = 8, though the field holds 7 characters.
    EXPECT_EQ(entry.selStart(), 5);
    EXPECT_EQ(entry.selLength(), 8);
    dialog.txtReplace->setText("x\ny");
    dialog.cmdReplace->click();
    EXPECT_EQ(entry.text(), "one\r\nx\r\ny foo\r\nbar");
    EXPECT_EQ(entry.selStart(), 10); // the next match
    // A next match was there to select, so no message about a finished search may appear.
    EXPECT_TRUE(ui.messageTexts().isEmpty());
}

TEST(FindReplaceDialog, FocusSelectsTheWholeText) {
    test::MemoryEntryBox entry;
    test::ScriptedUi ui;
    FindReplaceDialog dialog(entry, ui);
    dialog.show();
    dialog.activateWindow();
    // Focus events reach a widget only while its window is active, so the checks below mean
    // nothing until this has succeeded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.txtFind->setText("find this");
    dialog.txtReplace->setText("old text");
    // A line edit selects all by itself only when Tab brings the focus; a click, and the
    // focus put back when the dialog opens again, need the dialog's own rule.
    dialog.txtReplace->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(dialog.txtReplace->selectedText(), "old text");
    // Drops any selection left in the field, so that what is selected below comes from the click.
    dialog.txtFind->deselect();
    QTest::mouseClick(dialog.txtFind, Qt::LeftButton, {}, dialog.txtFind->rect().center());
    // Lets work posted during the click run before the selection is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.txtFind->hasFocus());
    EXPECT_EQ(dialog.txtFind->selectedText(), "find this");
}

TEST(TableDialog, ControlsStartFromTheirStartValues) {
    test::MemoryEntryBox entry;
    test::ScriptedUi ui;
    TableDialog dialog(entry, ui);
    EXPECT_EQ(dialog.windowTitle(), "Table Creation");
    EXPECT_EQ(dialog.txtColumns->text(), "2");
    EXPECT_EQ(dialog.txtRows->text(), "2");
    EXPECT_EQ(dialog.txtBorderSize->text(), "0");
    EXPECT_EQ(dialog.txtCellPadding->text(), "1");
    EXPECT_EQ(dialog.txtCellSpacing->text(), "2");
    EXPECT_EQ(dialog.txtWidth->text(), "");
    EXPECT_EQ(dialog.txtHeight->text(), "");
    EXPECT_EQ(dialog.txtContents->text(), "&nbsp;");
    for (QRadioButton* percent :
         {dialog.optPercent, dialog.optPercentH, dialog.optCPercent, dialog.optCPercentH})
        EXPECT_TRUE(percent->isChecked()) << percent->objectName().toStdString();
    EXPECT_EQ(dialog.optPixels->text(), "Pi&xels");
    EXPECT_EQ(dialog.optCPixels->text(), "Pixels");
    // The two unit pairs of a frame are groups of their own.
    dialog.optPixels->setChecked(true);
    // Radio buttons with the same parent exclude one another unless they are grouped. In one
    // shared group, checking optPixels would have cleared this button.
    EXPECT_TRUE(dialog.optPercentH->isChecked());
    EXPECT_EQ(dialog.cmbAlign->currentText(), "Centre");
    EXPECT_EQ(dialog.cmbHAlign->currentText(), "Left");
    EXPECT_EQ(dialog.cmbVAlign->currentText(), "Top");
    EXPECT_EQ(dialog.cmbVAlign->count(), 4);
    EXPECT_EQ(dialog.cmdBdCdd->text(), "Border defaul&t colour dark");
    EXPECT_TRUE(dialog.cmdOK->isDefault());
    // Until a colour is picked, each swatch holds the default mark in place of a colour value.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.swatchColour(i), TableSettings::DefaultColour);
    // 31 covers every tab stop: 12 in the frame "Table", 9 in "Cell", 8 colour buttons, then OK
    // and Cancel. The checks below look at the ends of the list and at the joins between frames.
    const QStringList order = tabOrder(dialog.txtColumns, 31);
    EXPECT_EQ(order.first(), "txtColumns");
    EXPECT_EQ(order.indexOf("cmbAlign") + 1, order.indexOf("txtCWidth"));
    EXPECT_EQ(order.indexOf("txtContents") + 1, order.indexOf("cmdBGc"));
    EXPECT_EQ(order.mid(order.size() - 2), (QStringList{"cmdOK", "cmdCancel"}));
}

TEST(TableDialog, OkWritesTheTableOverTheSelectionAndCloses) {
    test::MemoryEntryBox entry("before SEL after");
    // Selects "SEL", which starts at 7 behind "before ". It ends up as the contents of the cell,
    // in place of the "&nbsp;" the field starts with.
    entry.select(7, 3);
    test::ScriptedUi ui;
    TableDialog dialog(entry, ui);
    dialog.txtColumns->setText("1");
    dialog.txtRows->setText("1");
    dialog.cmdOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The start values show up as attributes: border 0, padding 1, spacing 2, and the three
    // alignments. The empty sizes and the default colours write no attribute.
    EXPECT_EQ(entry.text(), "before <div align=\"center\">\r\n\r\n<table border=\"0\" "
                            "cellpadding=\"1\" cellspacing=\"2\">\r\n\r\n<tr>\r\n<td "
                            "align=\"left\" valign=\"top\">SEL</td>\r\n</tr>\r\n\r\n</table>"
                            "\r\n\r\n</div> after");
}

TEST(TableDialog, AnErrorKeepsTheDialogAndTheEntry) {
    test::MemoryEntryBox entry("text");
    test::ScriptedUi ui;
    TableDialog dialog(entry, ui);
    // The dialog has to be open first, or the check that it stays visible after the error could
    // not hold.
    dialog.show();
    dialog.txtColumns->setText("none");
    dialog.cmdOK->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(entry.text(), "text");
    EXPECT_EQ(ui.messages.size(), 1);
    // The wrong value stays in its field, so the user can correct it without filling in the rest
    // again.
    EXPECT_EQ(dialog.txtColumns->text(), "none");
    dialog.cmdCancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(entry.text(), "text");
}

TEST(TableDialog, ColourButtonsUseThePickerAndTheDefaultMark) {
    test::MemoryEntryBox entry;
    test::ScriptedUi ui;
    TableDialog dialog(entry, ui);
    // One answer for each picker opened: the first picks a colour, the empty one stands for a
    // cancelled picker.
    ui.colourAnswers = {0xFF0000, std::nullopt};
    dialog.cmdBGc->click();
    EXPECT_EQ(dialog.swatchColour(0), 0xFF0000);
    // Colours are held as 0x00BBGGRR, so 0xFF0000 has 255 in the blue byte and the swatch must
    // show QColor(0, 0, 255), not red.
    EXPECT_EQ(dialog.Pic1->palette().color(QPalette::Window), QColor(0, 0, 255));
    dialog.cmdBdCdc->click(); // cancelled: the swatch keeps its mark
    EXPECT_EQ(dialog.swatchColour(2), TableSettings::DefaultColour);
    // The list holds the colour each picker opened with: 0 at first, then the blue picked for
    // swatch 0, although the second call was for swatch 2.
    EXPECT_EQ(ui.colourDialogs, (QList<qint32>{0, 0xFF0000})); // the picker keeps its colour
    EXPECT_EQ(dialog.settings().colours[0], 0xFF0000);
    // Puts the default mark back over the picked blue.
    dialog.cmdBGd->click();
    EXPECT_EQ(dialog.swatchColour(0), TableSettings::DefaultColour);
}

} // namespace
