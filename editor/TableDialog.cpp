// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/TableDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace inkwick {

namespace {
// Shows the table creation dialog and puts the finished table into the entry. The constructor
// builds the fields from the start values of TableSettings; settings() reads them back when OK is
// pressed, and accept() hands them to TableBuilder and replaces the entry's selection with the
// result. Colours take a path of their own: the buttons go through setSwatch(), which keeps the
// number in m_colours and paints the matching swatch, so the number is never read back from the
// widget.
template <typename W> W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QLineEdit* edit(const QString& name, const QString& start, QWidget* parent) {
    return named(new QLineEdit(start, parent), name);
}

// The start value must be spelt exactly like one of the items: setCurrentText() on a list that
// can't be edited ignores a text it doesn't find, and the first item would stay chosen.
QComboBox* combo(const QString& name, const QStringList& items, const QString& start,
                 QWidget* parent) {
    auto* box = named(new QComboBox(parent), name);
    box->addItems(items);
    box->setCurrentText(start);
    return box;
}

// The buddy receives the focus when the caption's access key is pressed, so the field must exist
// before its label. The accessible name is the caption without its marks: "Co&lumns:" becomes
// "Columns".
QLabel* label(const QString& caption, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setBuddy(buddy);
    // A list would otherwise be named by its current choice.
    QString name = caption;
    name.remove(QLatin1Char('&')); // the access key's mark; no caption here has "&&"
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    buddy->setAccessibleName(name);
    return l;
}

// A pair of unit buttons of their own group, percent chosen.
void unitPair(QRadioButton* pixels, QRadioButton* percent, QWidget* owner) {
    // Radio buttons with the same parent exclude each other by default. Width and height share a
    // group box, so without separate groups choosing a unit for one would clear the choice of the
    // other.
    auto* group = new QButtonGroup(owner);
    group->addButton(pixels);
    group->addButton(percent);
    // Agrees with the percent flags of TableSettings, which are true at the start but are not read
    // here; a change to those defaults has to be made here too.
    percent->setChecked(true);
}

// Red is in the lowest byte: 0x00FF0000 gives red 0, green 0, blue 255, which is pure blue.
// DefaultColour is no such number and must be handled before this call, as setSwatch() does.
QColor toQColor(qint32 colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}
} // namespace

TableDialog::TableDialog(EntryBox& entry, Ui& ui, QWidget* parent)
    : QDialog(parent), m_entry(entry), m_ui(ui) {
    setObjectName(QStringLiteral("frmT"));
    setWindowTitle(QStringLiteral("Table Creation"));
    const TableSettings start;
    // Shared by the table's and the cell's alignment lists. The chosen text itself goes into
    // TableSettings, so these words are data as well as captions.
    const QStringList horizontal = {QStringLiteral("Left"), QStringLiteral("Centre"),
                                    QStringLiteral("Right"), QStringLiteral("Justify")};

    auto* table = named(new QGroupBox(QStringLiteral("Table"), this), QStringLiteral("fraTable"));
    txtColumns = edit(QStringLiteral("txtColumns"), start.columns, table);
    txtRows = edit(QStringLiteral("txtRows"), start.rows, table);
    txtBorderSize = edit(QStringLiteral("txtBorderSize"), start.borderSize, table);
    txtCellPadding = edit(QStringLiteral("txtCellPadding"), start.cellPadding, table);
    txtCellSpacing = edit(QStringLiteral("txtCellSpacing"), start.cellSpacing, table);
    txtWidth = edit(QStringLiteral("txtWidth"), start.width, table);
    optPixels =
        named(new QRadioButton(QStringLiteral("Pi&xels"), table), QStringLiteral("optPixels"));
    optPercent =
        named(new QRadioButton(QStringLiteral("&Percent"), table), QStringLiteral("optPercent"));
    txtHeight = edit(QStringLiteral("txtHeight"), start.height, table);
    optPixelsH =
        named(new QRadioButton(QStringLiteral("P&ixels"), table), QStringLiteral("optPixelsH"));
    optPercentH =
        named(new QRadioButton(QStringLiteral("P&ercent"), table), QStringLiteral("optPercentH"));
    cmbAlign = combo(QStringLiteral("cmbAlign"), horizontal, start.align, table);
    // The groups belong to the dialog and live as long as it does.
    unitPair(optPixels, optPercent, this);
    unitPair(optPixelsH, optPercentH, this);
    auto* tableGrid = new QGridLayout(table);
    // Columns of the grid: caption, field, then the two unit buttons where there are any. Each
    // access key letter is used once in the whole dialog; a repeated one would be ambiguous and
    // only move the focus between its owners.
    tableGrid->addWidget(label(QStringLiteral("Co&lumns:"), txtColumns, table), 0, 0);
    tableGrid->addWidget(txtColumns, 0, 1);
    tableGrid->addWidget(label(QStringLiteral("&Rows:"), txtRows, table), 1, 0);
    tableGrid->addWidget(txtRows, 1, 1);
    tableGrid->addWidget(label(QStringLiteral("&Border size:"), txtBorderSize, table), 2, 0);
    tableGrid->addWidget(txtBorderSize, 2, 1);
    tableGrid->addWidget(label(QStringLiteral("&Cell padding:"), txtCellPadding, table), 3, 0);
    tableGrid->addWidget(txtCellPadding, 3, 1);
    tableGrid->addWidget(label(QStringLiteral("Cell &spacing:"), txtCellSpacing, table), 4, 0);
    tableGrid->addWidget(txtCellSpacing, 4, 1);
    tableGrid->addWidget(label(QStringLiteral("&Width:"), txtWidth, table), 5, 0);
    tableGrid->addWidget(txtWidth, 5, 1);
    tableGrid->addWidget(optPixels, 5, 2);
    tableGrid->addWidget(optPercent, 5, 3);
    tableGrid->addWidget(label(QStringLiteral("&Height:"), txtHeight, table), 6, 0);
    tableGrid->addWidget(txtHeight, 6, 1);
    tableGrid->addWidget(optPixelsH, 6, 2);
    tableGrid->addWidget(optPercentH, 6, 3);
    tableGrid->addWidget(label(QStringLiteral("Align&ment:"), cmbAlign, table), 7, 0);
    tableGrid->addWidget(cmbAlign, 7, 1);

    auto* cell = named(new QGroupBox(QStringLiteral("Cell"), this), QStringLiteral("fraCell"));
    txtCWidth = edit(QStringLiteral("txtCWidth"), start.cellWidth, cell);
    optCPixels =
        named(new QRadioButton(QStringLiteral("Pixels"), cell), QStringLiteral("optCPixels"));
    optCPercent =
        named(new QRadioButton(QStringLiteral("Perce&nt"), cell), QStringLiteral("optCPercent"));
    txtCHeight = edit(QStringLiteral("txtCHeight"), start.cellHeight, cell);
    optCPixelsH =
        named(new QRadioButton(QStringLiteral("Pixels"), cell), QStringLiteral("optCPixelsH"));
    optCPercentH =
        named(new QRadioButton(QStringLiteral("Percent"), cell), QStringLiteral("optCPercentH"));
    cmbHAlign = combo(QStringLiteral("cmbHAlign"), horizontal, start.cellHAlign, cell);
    cmbVAlign = combo(QStringLiteral("cmbVAlign"),
                      {QStringLiteral("Top"), QStringLiteral("Middle"), QStringLiteral("Baseline"),
                       QStringLiteral("Bottom")},
                      start.cellVAlign, cell);
    txtContents = edit(QStringLiteral("txtContents"), start.contents, cell);
    unitPair(optCPixels, optCPercent, this);
    unitPair(optCPixelsH, optCPercentH, this);
    auto* cellGrid = new QGridLayout(cell);
    cellGrid->addWidget(label(QStringLiteral("Wi&dth:"), txtCWidth, cell), 0, 0);
    cellGrid->addWidget(txtCWidth, 0, 1);
    cellGrid->addWidget(optCPixels, 0, 2);
    cellGrid->addWidget(optCPercent, 0, 3);
    cellGrid->addWidget(label(QStringLiteral("Height&:"), txtCHeight, cell), 1, 0);
    cellGrid->addWidget(txtCHeight, 1, 1);
    cellGrid->addWidget(optCPixelsH, 1, 2);
    cellGrid->addWidget(optCPercentH, 1, 3);
    cellGrid->addWidget(label(QStringLiteral("Hori&zontal alignment:"), cmbHAlign, cell), 2, 0);
    cellGrid->addWidget(cmbHAlign, 2, 1);
    cellGrid->addWidget(label(QStringLiteral("&Vertical alignment:"), cmbVAlign, cell), 3, 0);
    cellGrid->addWidget(cmbVAlign, 3, 1);
    cellGrid->addWidget(label(QStringLiteral("Blank cell contents:"), txtContents, cell), 4, 0);
    // Spans columns 1 to 3, the width that the field and unit buttons take in the rows above.
    cellGrid->addWidget(txtContents, 4, 1, 1, 3);

    auto* colours =
        named(new QGroupBox(QStringLiteral("Table Colour"), this), QStringLiteral("fraColour"));
    auto* colourGrid = new QGridLayout(colours);
    // The position of a row is also its index in m_swatches, m_colours and TableSettings::colours,
    // so the order has to stay background, border, border dark, border light.
    const struct {
        const char* swatch;
        const char* choose;
        const char* chooseCaption;
        const char* reset;
        const char* resetCaption;
    } rows[4] = {
        {"Pic1", "cmdBGc", "Bac&kground colour", "cmdBGd", "Backgro&und default colour"},
        {"Pic2", "cmdBdCc", "Border colour", "cmdBdCd", "Border de&fault colour"},
        {"Pic3", "cmdBdCdc", "Border colour d&ark", "cmdBdCdd", "Border defaul&t colour dark"},
        {"Pic4", "cmdBdClc", "Border colour li&ght", "cmdBdCld", "Border default colour light"},
    };
    QPushButton* choose[4];
    QPushButton* reset[4];
    for (int i = 0; i < 4; ++i) {
        m_swatches[i] = named(new QLabel(colours), QString::fromLatin1(rows[i].swatch));
        m_swatches[i]->setFixedSize(32, 20);
        m_swatches[i]->setFrameShape(QFrame::Box);
        // Without this the label would not paint the Window colour that setSwatch() gives it.
        m_swatches[i]->setAutoFillBackground(true);
        choose[i] = named(new QPushButton(QString::fromLatin1(rows[i].chooseCaption), colours),
                          QString::fromLatin1(rows[i].choose));
        reset[i] = named(new QPushButton(QString::fromLatin1(rows[i].resetCaption), colours),
                         QString::fromLatin1(rows[i].reset));
        colourGrid->addWidget(m_swatches[i], i, 0);
        colourGrid->addWidget(choose[i], i, 1);
        colourGrid->addWidget(reset[i], i, 2);
        // The row number is captured by value, since the loop variable is gone by the time a
        // button is clicked.
        connect(choose[i], &QPushButton::clicked, this, [this, i] { chooseColour(i); });
        connect(reset[i], &QPushButton::clicked, this,
                [this, i] { setSwatch(i, TableSettings::DefaultColour); });
        // Sets the stored number and the painted colour together, so m_colours has a value for
        // each row before settings() can read it.
        setSwatch(i, TableSettings::DefaultColour);
    }
    // The named members point to the same widgets as the arrays; the index pairs them with the
    // rows above.
    Pic1 = m_swatches[0];
    Pic2 = m_swatches[1];
    Pic3 = m_swatches[2];
    Pic4 = m_swatches[3];
    cmdBGc = choose[0];
    cmdBGd = reset[0];
    cmdBdCc = choose[1];
    cmdBdCd = reset[1];
    cmdBdCdc = choose[2];
    cmdBdCdd = reset[2];
    cmdBdClc = choose[3];
    cmdBdCld = reset[3];

    cmdOK = named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("cmdOK"));
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("cmdCancel"));
    // Enter in a text field presses OK.
    cmdOK->setDefault(true);
    // Goes to the override below, which closes the dialog only when a table could be built.
    connect(cmdOK, &QPushButton::clicked, this, &TableDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &TableDialog::reject);

    auto* frames = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(table);
    frames->addLayout(left);
    auto* right = new QVBoxLayout;
    right->addWidget(cell);
    right->addWidget(colours);
    frames->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addLayout(buttons);

    // The Tab key follows this list, frame by frame and then to the buttons. A new field needs its
    // place here, or it is left out of the chain set up below.
    const QList<QWidget*> order = {
        txtColumns, txtRows,    txtBorderSize, txtCellPadding, txtCellSpacing, txtWidth,
        optPixels,  optPercent, txtHeight,     optPixelsH,     optPercentH,    cmbAlign,
        txtCWidth,  optCPixels, optCPercent,   txtCHeight,     optCPixelsH,    optCPercentH,
        cmbHAlign,  cmbVAlign,  txtContents,   cmdBGc,         cmdBGd,         cmdBdCc,
        cmdBdCd,    cmdBdCdc,   cmdBdCdd,      cmdBdClc,       cmdBdCld,       cmdOK,
        cmdCancel};
    // Links each widget to the one before it, hence the start at 1.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    txtColumns->setFocus();
}

// The result of exec() isn't needed, because accept() has already changed the entry. The inner
// block destroys the dialog before the entry is given the focus, whether the dialog was accepted
// or cancelled.
void TableDialog::run(EntryBox& entry, Ui& ui, QWidget* parent) {
    {
        TableDialog dialog(entry, ui, parent);
        dialog.exec();
    }
    entry.setFocus();
}

// Texts are passed on unchecked and untrimmed; judging them is left to TableBuilder::build(). Of
// each unit pair only the percent button is read, since the pixel button is its opposite.
TableSettings TableDialog::settings() const {
    TableSettings s;
    s.columns = txtColumns->text();
    s.rows = txtRows->text();
    s.borderSize = txtBorderSize->text();
    s.cellPadding = txtCellPadding->text();
    s.cellSpacing = txtCellSpacing->text();
    s.width = txtWidth->text();
    s.widthPercent = optPercent->isChecked();
    s.height = txtHeight->text();
    s.heightPercent = optPercentH->isChecked();
    s.align = cmbAlign->currentText();
    s.cellWidth = txtCWidth->text();
    s.cellWidthPercent = optCPercent->isChecked();
    s.cellHeight = txtCHeight->text();
    s.cellHeightPercent = optCPercentH->isChecked();
    s.cellHAlign = cmbHAlign->currentText();
    s.cellVAlign = cmbVAlign->currentText();
    s.contents = txtContents->text();
    for (int i = 0; i < 4; ++i)
        s.colours[i] = m_colours[i];
    return s;
}

// All four swatches share m_pickerColour, so the picker is handed the colour last picked for any
// of them, not the present colour of this swatch.
void TableDialog::chooseColour(int swatch) {
    // A cancelled picker leaves the swatch as it was.
    const std::optional<qint32> picked = m_ui.pickColour(m_pickerColour);
    if (!picked)
        return;
    // Keeps the three colour bytes only. DefaultColour has its top bit set, so a picked colour can
    // never be mistaken for it.
    m_pickerColour = *picked & 0x00FFFFFF;
    setSwatch(swatch, m_pickerColour);
}

void TableDialog::setSwatch(int swatch, qint32 colour) {
    m_colours[swatch] = colour;
    QLabel* pic = m_swatches[swatch];
    QPalette palette = pic->palette();
    // Only the Window role is changed. The Button role of the label's palette stays as it was, so
    // a later reset still finds the system's button colour there.
    palette.setColor(QPalette::Window, colour == TableSettings::DefaultColour
                                           ? palette.color(QPalette::Button)
                                           : toQColor(colour));
    pic->setPalette(palette);
}

// The selected text is read first, because it becomes the first cell's contents and the table then
// takes its place. When build() returns nothing it has already shown the error, and the dialog
// stays open with what was typed.
void TableDialog::accept() {
    const std::optional<QString> table = TableBuilder::build(settings(), m_entry.selText(), m_ui);
    if (!table)
        return;
    {
        // The block ends with this scope, so the edit is complete before the dialog closes.
        EditBlock block(m_entry);
        m_entry.setSelText(*table);
    }
    QDialog::accept();
}

} // namespace inkwick
