// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/EditSession.h"
#include "publish/EntryChange.h"
#include "publish/PublishContext.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace inkwick {

class DraftSaver;
class EntryEdit;

// The main window's side of correcting published entries: File, Published Entries lists them;
// an entry chosen for editing takes the editor, with every tool, while the new entry under way
// is set aside (or the locked editor of a published run is opened for it), and the window's
// title and the Add Entry command say what is corrected. Add Entry then updates the entry;
// Cancel Correction drops the edit. Either way the editor gets back what it had, untouched. The
// edit is saved like the draft, in a file of its own, and a crash brings it back at the next
// start.
class EntryCorrection : public QObject {
    Q_OBJECT
public:
    struct Window {
        QWidget& widget; // holds the commands Add Entry and Cancel Correction
        EntryEdit& entry;
        DraftSaver& draft;
        const bool& published;                       // this run's entry is in the blog
        std::function<void(bool locked)> lockEditor; // shut as after Add Entry, or open
        std::function<void()> saveSession;           // throws FileError
    };

    // The edit is kept beside the saved entry in "Inkwick-edit.json", deleted entries in the
    // folder "deleted" there.
    EntryCorrection(PublishContext& context, Window window, QObject* parent);

    bool active() const { return m_session.active(); }
    // The entry being corrected, or none.
    const PublishedEntry* corrected() const {
        return active() ? &m_session.state().entry : nullptr;
    }
    // What the saved entry file holds while an entry is corrected: the new entry set aside.
    QString setAside() const;

    void choose(); // File, Published Entries
    void update(); // Add Entry while an entry is corrected
    void cancel(); // Cancel Correction
    // The draft saver's save while an entry is corrected. Throws FileError.
    void save(const QString& text) { m_session.save(text); }
    // At start-up, once the entry is in the editor: an edit a crash interrupted comes back.
    void recover();

private:
    void begin(const EditSession::State& state);
    void finish();

    PublishContext& m_context;
    Window m_window;
    QAction& m_add;    // Add Entry, which updates while an entry is corrected
    QAction& m_cancel; // Cancel Correction
    EditSession m_session;
    EntryChange m_change;
    QString m_addCaption;
};

} // namespace inkwick
