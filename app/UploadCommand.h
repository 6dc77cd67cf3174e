// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishContext.h"
#include "upload/Uploader.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QBoxLayout;
class QListWidget;
class QPushButton;

namespace inkwick {

class UploadDialog;

// The Upload command: sends the files on the list to the destination set in Options and
// takes each line off the list once its file is confirmed sent or removed. While it runs the
// progress dialog stands beside the editor; the window keeps publishing and Options shut.
class UploadCommand : public QObject {
    Q_OBJECT
public:
    UploadCommand(PublishContext& context, UploadTools tools, QWidget* window);
    ~UploadCommand() override;

    // "Upl&oad" under the upload frame's first button, which runs the Upload command (the
    // File menu's item) and names its key, and "Copy list" on the list's context menu.
    void addButtons(QBoxLayout* buttons, QListWidget* list, QAction& upload);

    // These are shut while a run goes and given back their state after it: publishing and
    // Options change the files an upload is sending.
    void holdWhileRunning(const QList<QAction*>& actions, const QList<QWidget*>& widgets);
    // Closing the window: while a run goes, asks whether to stop it.
    bool mayClose();

    void run();
    bool isRunning() const;
    // Closing the program: stops a run and returns when rsync has ended; the lines already
    // confirmed are off the list by then.
    void stopAndWait();

    const UploadTools& tools() const { return m_uploader.tools(); }
    QPushButton* button() const { return m_button; }
    UploadDialog* dialog() const { return m_dialog; }

Q_SIGNALS:
    void runningChanged(bool running);

private:
    void finished(const UploadOutcome& outcome);
    // A local destination folder that is not there is offered to be made; false when it is
    // still missing (declined, or it could not be made, which has been shown).
    bool offerFolder(const QString& folder);

    void hold(bool running);

    PublishContext& m_context;
    QList<QPointer<QObject>> m_held;
    QList<bool> m_heldEnabled;
    QWidget* m_window;
    Uploader m_uploader;
    UploadDialog* m_dialog = nullptr;
    QPushButton* m_button = nullptr;
    int m_sent = 0;    // files the run has put in place
    int m_removed = 0; // "DELETE: " lines the run has carried out
};

} // namespace inkwick
