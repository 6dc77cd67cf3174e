// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UploadDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace inkwick {

// Shows how far an upload has come and turns an attempt to close the window into a request to
// stop. begin() keeps the destination and resets the display through showProgress(), which redraws
// both labels and the bar from the values it is given. Cancelling arrives at reject(), which only
// emits cancelRequested(), so the owner of the dialog has to stop the run and hide the window.
UploadDialog::UploadDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUpload"));
    setWindowTitle(QStringLiteral("Upload"));
    setModal(false);
    lblFile = new QLabel(this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setMinimumWidth(360);
    lblFile->setTextFormat(Qt::PlainText);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    prgBytes = new QProgressBar(this);
    prgBytes->setObjectName(QStringLiteral("prgBytes"));
    // The bar counts in thousandths because QProgressBar holds int values, whatever the number of
    // bytes.
    prgBytes->setRange(0, 1000);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFile);
    layout->addWidget(lblCount);
    layout->addWidget(prgBytes);
    layout->addLayout(buttons);

    connect(cmdCancel, &QPushButton::clicked, this, &UploadDialog::reject);
}

void UploadDialog::begin(const QString& where) {
    m_where = where;
    // reject() turns the button off, so a dialog used for another run needs it back.
    cmdCancel->setEnabled(true);
    showProgress({});
}

void UploadDialog::showProgress(const UploadProgress& p) {
    // Without a current file nothing is on its way yet. The two-argument arg() fills both places
    // in one pass, so a file name that itself contains "%2" is left intact.
    if (p.currentFile.isEmpty())
        lblFile->setText(QStringLiteral("Connecting to %1...").arg(m_where));
    else
        lblFile->setText(
            (p.removing ? QStringLiteral("Removing %1 on %2") : QStringLiteral("Sending %1 to %2"))
                .arg(p.currentFile, m_where));
    lblCount->setText(countText(p));
    // Bytes decide when their total is known: 300 of 1200 give 250. Otherwise files do: 3 of 9
    // give 333. With neither total the bar stays at 0, which also avoids dividing by zero.
    prgBytes->setValue(p.bytesTotal > 0   ? int(p.bytesDone * 1000 / p.bytesTotal)
                       : p.filesTotal > 0 ? p.filesDone * 1000 / p.filesTotal
                                          : 0);
}

QString UploadDialog::countText(const UploadProgress& p) {
    const QLocale locale;
    return QStringLiteral("%1 of %2 files, %3 of %4")
        .arg(p.filesDone)
        .arg(p.filesTotal)
        .arg(locale.formattedDataSize(p.bytesDone), locale.formattedDataSize(p.bytesTotal));
}

void UploadDialog::reject() {
    // The run ends by itself; the dialog goes when it has.
    cmdCancel->setEnabled(false);
    lblFile->setText(QStringLiteral("Stopping..."));
    // Escape still gets here after the button is disabled, so a receiver must bear more than one
    // request in a run.
    Q_EMIT cancelRequested();
}

} // namespace inkwick
