// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "upload/Uploader.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace inkwick {

// The progress of an upload: the file on its way, files and bytes done of the total, and
// Cancel. It is not modal: the entry can be edited while the files go.
class UploadDialog : public QDialog {
    Q_OBJECT
public:
    explicit UploadDialog(QWidget* parent = nullptr);

    // A new run to `where` begins.
    void begin(const QString& where);
    void showProgress(const UploadProgress& progress);

    // "3 of 9 files, 120.5 KB of 1.2 MB"
    static QString countText(const UploadProgress& progress);

    QLabel* lblFile = nullptr;
    QLabel* lblCount = nullptr;
    QProgressBar* prgBytes = nullptr;
    QPushButton* cmdCancel = nullptr;

Q_SIGNALS:
    void cancelRequested();

protected:
    // Escape and the window's close box cancel, as the button does.
    void reject() override;

private:
    QString m_where;
};

} // namespace inkwick
