// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ModalBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace inkwick {

int ModalBoxes::closeAll(const QWidget* keep) {
    int closed = 0;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == keep)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break; // it would not go: the boxes behind it cannot be reached either
        ++closed;
    }
    return closed;
}

} // namespace inkwick
