#pragma once

#include "publish/PublishContext.h"
#include "upload/Uploader.h"

#include <QObject>

class QAction;
class QBoxLayout;
class QListWidget;
class QMenu;
class QPushButton;

namespace inkwick {

class frmUpload;

// The Upload command: sends the files on the list to the destination set in Options and
// takes each line off the list once its file is confirmed sent or removed. While it runs the
// progress dialog stands beside the editor; the window keeps publishing and Options shut.
class UploadCommand : public QObject {
    Q_OBJECT
public:
    UploadCommand(PublishContext& context, UploadTools tools, QWidget* window);
    ~UploadCommand() override;

    // "Upl&oad" under the upload frame's first button, and "Copy list" on the list's
    // context menu.
    void addButtons(QBoxLayout* buttons, QListWidget* list);
    // "&Upload" at the end of the menu as it stands.
    void addMenuItem(QMenu* fileMenu);

    void run();
    bool isRunning() const;
    // Closing the program: stops a run and returns when rsync has ended; the lines already
    // confirmed are off the list by then.
    void stopAndWait();

    const UploadTools& tools() const { return m_uploader.tools(); }
    QAction* action() const { return m_action; }
    QPushButton* button() const { return m_button; }
    frmUpload* dialog() const { return m_dialog; }

Q_SIGNALS:
    void runningChanged(bool running);

private:
    void finished(const UploadOutcome& outcome);

    PublishContext& m_context;
    QWidget* m_window;
    Uploader m_uploader;
    frmUpload* m_dialog = nullptr;
    QAction* m_action = nullptr;
    QPushButton* m_button = nullptr;
};

} // namespace inkwick
