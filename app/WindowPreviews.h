// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMainWindow;

namespace inkwick {

class EntryEdit;
class LivePreview;
class ModalPreview;
class PreviewClient;
struct PublishContext;
struct PublishedEntry;

// The main window's two previews, both shown by the preview helper: the Preview command's
// page, modal, and the live window of the View menu that follows the entry box.
class WindowPreviews : public QObject {
    Q_OBJECT
public:
    // program: the preview helper; empty for the installed one. liveItem: the View menu's
    // switch of the live preview. corrected: the published entry the editor corrects, if any,
    // shown in place on its own page.
    WindowPreviews(QMainWindow& window, PublishContext& context, EntryEdit& entry,
                   QAction& liveItem, const QString& program,
                   std::function<const PublishedEntry*()> corrected);

    PreviewClient& client() { return *m_client; }
    LivePreview& live() { return *m_live; }

    // The Preview command: writes "temp.htm" under the blog folder's lock, shows it until its
    // window closes and removes it again; every failure is shown, the entry stays as it is.
    void preview();
    // Ends an open preview from outside (the program is closing).
    void cancel();

    // While the entry is published and the editor locked, the editor holds only a closing
    // text, which is no entry: the live preview shows a plain note instead.
    void setPublished(bool published) { m_published = published; }
    // What the live preview shows for the entry box as it stands.
    QString livePage() const;
    static QString publishedNote();

private:
    QMainWindow& m_window;
    PublishContext& m_context;
    EntryEdit& m_entry;
    std::function<const PublishedEntry*()> m_corrected;
    PreviewClient* m_client;
    LivePreview* m_live;
    ModalPreview* m_modal = nullptr; // while the Preview command's window is open
    bool m_published = false;
};

} // namespace inkwick
