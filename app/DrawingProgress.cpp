// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DrawingProgress.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressDialog>

namespace inkwick {

DrawingProgress::~DrawingProgress() {
    end();
}

void DrawingProgress::begin(const QString& file, std::function<void()> cancel) {
    end();
    auto* dialog = new QProgressDialog(m_window);
    dialog->setObjectName(QStringLiteral("frmDrawing"));
    dialog->setWindowTitle(QStringLiteral("Import Image"));
    dialog->setLabelText(
        QStringLiteral("Drawing the picture %1...").arg(QFileInfo(file).fileName()));
    dialog->setCancelButtonText(QStringLiteral("Cancel"));
    dialog->setRange(0, 0); // no measure of how far it is: a busy bar
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, std::move(cancel));
    m_dialog = dialog;
    // The import's busy cursor would hide that Cancel can be clicked.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    dialog->show();
}

void DrawingProgress::end() {
    if (!m_dialog)
        return;
    QGuiApplication::restoreOverrideCursor();
    // Its Cancel may have led here: the dialog goes once that is over.
    QObject::disconnect(m_dialog, &QProgressDialog::canceled, nullptr, nullptr);
    m_dialog->hide();
    m_dialog->deleteLater();
    m_dialog = nullptr;
}

} // namespace inkwick
