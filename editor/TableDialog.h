// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EntryBox.h"
#include "core/Ui.h"
#include "editor/TableBuilder.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace inkwick {

// The "Table Creation" dialog. Made fresh at every opening, so it always starts from its
// start values; OK writes the table over the entry's selection.
class TableDialog : public QDialog {
    Q_OBJECT
public:
    TableDialog(EntryBox& entry, Ui& ui, QWidget* parent = nullptr);

    // Opens a new dialog modal to parent; when it has closed, the entry gets the focus.
    static void run(EntryBox& entry, Ui& ui, QWidget* parent);

    // The settings as the controls hold them.
    TableSettings settings() const;

    static QString Col2HTML(const QString& colour) { return TableBuilder::Col2HTML(colour); }

    // Frame "Table"
    QLineEdit* txtColumns;
    QLineEdit* txtRows;
    QLineEdit* txtBorderSize;
    QLineEdit* txtCellPadding;
    QLineEdit* txtCellSpacing;
    QLineEdit* txtWidth;
    QRadioButton* optPixels;
    QRadioButton* optPercent;
    QLineEdit* txtHeight;
    QRadioButton* optPixelsH;
    QRadioButton* optPercentH;
    QComboBox* cmbAlign;
    // Frame "Cell"
    QLineEdit* txtCWidth;
    QRadioButton* optCPixels;
    QRadioButton* optCPercent;
    QLineEdit* txtCHeight;
    QRadioButton* optCPixelsH;
    QRadioButton* optCPercentH;
    QComboBox* cmbHAlign;
    QComboBox* cmbVAlign;
    QLineEdit* txtContents;
    // Frame "Table Colour"
    QLabel* Pic1;
    QLabel* Pic2;
    QLabel* Pic3;
    QLabel* Pic4;
    QPushButton* cmdBGc;
    QPushButton* cmdBGd;
    QPushButton* cmdBdCc;
    QPushButton* cmdBdCd;
    QPushButton* cmdBdCdc;
    QPushButton* cmdBdCdd;
    QPushButton* cmdBdClc;
    QPushButton* cmdBdCld;

    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The colour a swatch holds (0x00BBGGRR or TableSettings::DefaultColour); 0 to 3.
    qint32 swatchColour(int swatch) const { return m_colours[swatch]; }

private:
    void chooseColour(int swatch);
    void setSwatch(int swatch, qint32 colour);
    void accept() override;

    EntryBox& m_entry;
    Ui& m_ui;
    QLabel* m_swatches[4];
    qint32 m_colours[4];
    // The colour picker's colour, kept for as long as the dialog lives.
    qint32 m_pickerColour = 0;
};

} // namespace inkwick
