// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/FindReplace.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace inkwick {

// The "Find and Replace" dialog. Made once and then only hidden and shown again, so its
// texts and tick last for the run. It works directly on the entry's selection.
class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    FindReplaceDialog(EntryBox& entry, Ui& ui, QWidget* parent = nullptr);

    // Shows the dialog modal; returns when it is hidden again.
    void showModal();

    // The window's own controls, by their names.
    QLabel* lblFind;
    QLineEdit* txtFind;
    QLabel* lblReplace;
    QLineEdit* txtReplace;
    QCheckBox* chkCase;
    QPushButton* cmdFind;
    QPushButton* cmdReplace;
    QPushButton* cmdAll;
    QPushButton* cmdCancel;

    int FindIt(bool FindMode);

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void txtFindChanged(const QString& text);

    FindReplace m_find;
};

} // namespace inkwick
