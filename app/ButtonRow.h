// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace inkwick {

class CommandTable;
class UploadCommand;

// The row of button groups above the entry box: titles, special characters, paragraphs and
// formatting with the two typing aids, misc, pictures with the thumbnail size, and the files
// to upload. Every button is the button of its command in the table; the groups wrap onto a
// second line only in a window too narrow for all of them, and the upload group takes the
// rest of the row's width.
class ButtonRow : public QWidget {
public:
    ButtonRow(CommandTable& table, UploadCommand& upload, QWidget* parent);

    QCheckBox* autoBR() const { return m_autoBR; }
    QCheckBox* autoNbsp() const { return m_autoNbsp; }
    QComboBox* picSize() const { return m_picSize; }
    QListWidget* uploadList() const { return m_uploadList; }
    QPushButton* uploadedButton() const { return m_uploaded; }
    // The groups of the entry's commands, shut while the editor is locked; the first of them
    // is where Tab goes from the entry box.
    const QList<QGroupBox*>& entryGroups() const { return m_entryGroups; }

private:
    QGroupBox* paragraphs(QWidget* parent, CommandTable& table);
    QGroupBox* pictures(QWidget* parent, CommandTable& table);
    QGroupBox* uploads(QWidget* parent, CommandTable& table, UploadCommand& upload);

    QCheckBox* m_autoBR = nullptr;
    QCheckBox* m_autoNbsp = nullptr;
    QComboBox* m_picSize = nullptr;
    QListWidget* m_uploadList = nullptr;
    QPushButton* m_uploaded = nullptr;
    QList<QGroupBox*> m_entryGroups;
};

} // namespace inkwick
