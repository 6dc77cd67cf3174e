// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ButtonRow.h"

#include "app/CommandTable.h"
#include "app/FlowLayout.h"
#include "app/UploadCommand.h"
#include "app/WindowParts.h"
#include "pictures/PictureImport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <initializer_list>

namespace inkwick {

namespace {

using Parts = WindowParts;

// A command's button and where it stands in its group's grid.
struct Placed {
    const char* name;
    int row;
    int column;
};

// The buttons of `commands` in group's grid, each the button of its command.
QGridLayout* placeButtons(QGroupBox* group, CommandTable& table,
                          std::initializer_list<Placed> commands) {
    auto* grid = new QGridLayout(group);
    for (const Placed& p : commands)
        grid->addWidget(Parts::button(group, table.action(p.name)), p.row, p.column);
    return grid;
}

QToolButton* buttonIn(const QGroupBox* group, const char* name) {
    return group->findChild<QToolButton*>(QLatin1String(name));
}

} // namespace

ButtonRow::ButtonRow(CommandTable& table, UploadCommand& upload, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("buttonRow"));
    auto* rowLayout = new FlowLayout(this);
    rowLayout->setContentsMargins(4, 0, 4, 6);
    rowLayout->setSpacing(4);

    QGroupBox* titles = Parts::group(this, "fraTitles", tr("Tit&les"));
    placeButtons(titles, table, {{"cmdTitleh4", 0, 0}, {"cmdTitleh5", 0, 1}})->setRowStretch(1, 1);
    // Special characters: the six captions are the characters themselves.
    QGroupBox* special = Parts::group(this, "fraSpecial", tr("&Special Characters"));
    placeButtons(special, table,
                 {{"cmdLeftAngle", 0, 0},
                  {"cmdRightAngle", 0, 1},
                  {"cmdQuote", 0, 2},
                  {"cmdAmp", 1, 0},
                  {"cmdCopy", 1, 1},
                  {"cmdPound", 1, 2}});
    QGroupBox* formatting = paragraphs(this, table);
    // Misc: the table builder, links, find and replace.
    QGroupBox* misc = Parts::group(this, "fraTable", tr("Mis&c"));
    placeButtons(misc, table, {{"cmdTable", 0, 0}, {"cmdAnchor", 0, 1}, {"cmdFindReplace", 1, 0}});
    QGroupBox* picturesGroup = pictures(this, table);
    QGroupBox* uploadGroup = uploads(this, table, upload);

    m_entryGroups = {titles, special, formatting, misc, picturesGroup};
    for (QGroupBox* group : m_entryGroups) {
        Parts::tighten(group->layout());
        rowLayout->addWidget(group);
    }
    Parts::tighten(uploadGroup->layout());
    rowLayout->addWidget(uploadGroup);
}

QGroupBox* ButtonRow::paragraphs(QWidget* parent, CommandTable& table) {
    QGroupBox* group = Parts::group(parent, "fraParaFormat", tr("Para&graphs and Formatting"));
    QGridLayout* grid = placeButtons(group, table,
                                     {{"cmdBold", 0, 0},
                                      {"cmdItalic", 0, 1},
                                      {"cmdUnderline", 0, 2},
                                      {"cmdLeft", 1, 0},
                                      {"cmdCentre", 1, 1},
                                      {"cmdRight", 1, 2},
                                      {"cmdSub", 1, 4},
                                      {"cmdSup", 1, 5}});
    // The two typing aids, on by default.
    m_autoBR = new QCheckBox(tr("Auto '<&br>'"), group);
    m_autoBR->setObjectName(QStringLiteral("chkAutoBR"));
    m_autoBR->setChecked(true);
    m_autoBR->setAccessibleDescription(
        QStringLiteral("Enter ends the line with <br>; Shift+Enter breaks it without"));
    m_autoNbsp = new QCheckBox(tr("Auto '&&&nbsp;'"), group);
    m_autoNbsp->setObjectName(QStringLiteral("chkAutonbsp"));
    m_autoNbsp->setChecked(true);
    m_autoNbsp->setAccessibleDescription(
        QStringLiteral("Two spaces in a row become &nbsp; and a space"));
    auto* checks = new QVBoxLayout;
    checks->setSpacing(0);
    checks->addWidget(m_autoBR);
    checks->addWidget(m_autoNbsp);
    grid->addLayout(checks, 0, 3, 1, 3);
    grid->setColumnMinimumWidth(3, 8);
    // Tab as the group is read: the first line with the two aids beside it, then the second.
    setTabOrder(buttonIn(group, "cmdUnderline"), m_autoBR);
    setTabOrder(m_autoBR, m_autoNbsp);
    return group;
}

QGroupBox* ButtonRow::pictures(QWidget* parent, CommandTable& table) {
    QGroupBox* group = Parts::group(parent, "fraPictures", tr("&Pictures"));
    QGridLayout* grid = placeButtons(group, table, {{"cmdImage", 0, 0}, {"cmdClipImg", 0, 1}});
    auto* label = new QLabel(tr("Si&ze:"), group);
    label->setObjectName(QStringLiteral("lblPicSize"));
    m_picSize = new QComboBox(group);
    m_picSize->setObjectName(QStringLiteral("cmbPicSize"));
    m_picSize->addItems(PictureImport::presetTexts());
    m_picSize->setCurrentIndex(-1);
    m_picSize->setFixedWidth(90);
    // A list is otherwise named by its current choice.
    m_picSize->setAccessibleName(QStringLiteral("Picture size"));
    m_picSize->setAccessibleDescription(
        QStringLiteral("The size of the thumbnail that an imported picture gets"));
    label->setBuddy(m_picSize);
    grid->addWidget(label, 1, 0, 1, 3);
    grid->addWidget(m_picSize, 2, 0, 1, 3);
    grid->setVerticalSpacing(0);
    return group;
}

QGroupBox* ButtonRow::uploads(QWidget* parent, CommandTable& table, UploadCommand& upload) {
    QGroupBox* group = Parts::group(parent, "fraUpload", tr("Files to &Upload"));
    auto* layout = new QHBoxLayout(group);
    m_uploadList = new QListWidget(group);
    m_uploadList->setObjectName(QStringLiteral("lstUpload"));
    // 112 by 57 pixels at the least; the list takes the rest of the row's width, so that long
    // lines ("DELETE: ..." with a page's name) can be read in a wide window. Its own wish
    // (Qt's default 256 pixels) is ignored, so a window opens as wide as before.
    m_uploadList->setFixedHeight(57);
    m_uploadList->setMinimumWidth(112);
    m_uploadList->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_uploadList->setUniformItemSizes(true); // one line each: no measuring of every item
    m_uploadList->setAccessibleName(QStringLiteral("Files to upload"));
    m_uploadList->setAccessibleDescription(
        QStringLiteral("The blog's files that changed since the last upload; a DELETE: line "
                       "names a file to remove from the web server"));
    m_uploaded = new QPushButton(tr("Uploa&ded"), group);
    m_uploaded->setObjectName(QStringLiteral("cmdUploaded"));
    auto* side = new QVBoxLayout;
    side->addWidget(m_uploaded);
    side->addStretch(1);
    layout->addWidget(m_uploadList, 1);
    layout->addLayout(side);
    upload.addButtons(side, m_uploadList, *table.action("mnuFileUpload"));
    group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return group;
}

} // namespace inkwick
