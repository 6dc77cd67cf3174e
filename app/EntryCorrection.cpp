// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EntryCorrection.h"

#include "app/PublishedEntriesDialog.h"
#include "core/DraftSaver.h"
#include "core/FileError.h"
#include "editor/EntryEdit.h"
#include "publish/AddEntry.h"
#include "publish/EntryDates.h"
#include "publish/PublishedEntries.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QWidget>

namespace inkwick {

namespace {

// Hands the editor to a published entry and gives it back afterwards. choose() and recover() both
// lead into begin(), which starts the session, loads the text and relabels the window; update()
// and cancel() both leave through finish(), which puts the window back. Whether the session is
// active decides what a call does: choose() refuses while a correction is under way, and update()
// and cancel() do nothing without one. The published flag decides whether begin() opens the editor
// and finish() locks it again.
const QString title = QStringLiteral("Published Entries");

// A command of the window; one that is not there is a mistake of the program and ends it.
QAction& command(QWidget& window, const char* name) {
    auto* action = window.findChild<QAction*>(QLatin1String(name));
    if (!action)
        qFatal("no command %s", name);
    return *action;
}

// The folder of the saved entry: the state folder, or the tests' own.
QString stateFolder(const PublishContext& context) {
    return QFileInfo(context.values.htmfile).path();
}

} // namespace

// The members are initialised in the order the header declares them, and the order matters: window
// has been moved from by the time the commands are looked up, so they go through m_window, and
// m_addCaption needs m_add. The caption is read here, before begin() can change it, so that
// finish() can restore it.
EntryCorrection::EntryCorrection(PublishContext& context, Window window, QObject* parent)
    : QObject(parent), m_context(context), m_window(std::move(window)),
      m_add(command(m_window.widget, "mnuFileAdd")),
      m_cancel(command(m_window.widget, "mnuFileCancelEdit")),
      m_session(stateFolder(context) + QStringLiteral("/Inkwick-edit.json")),
      m_change(context, stateFolder(context) + QStringLiteral("/deleted"), m_window.saveSession),
      m_addCaption(m_add.text()) {
    m_cancel.setEnabled(false);
}

QString EntryCorrection::setAside() const {
    return m_session.active() ? m_session.state().setAside : QString();
}

void EntryCorrection::choose() {
    if (active()) {
        m_context.ui.message(MsgIcon::Exclamation, title,
                             QStringLiteral("The entry of %1 is being corrected.  Please update "
                                            "it or cancel the correction first.")
                                 .arg(EntryChange::nameOf(m_session.state().entry)));
        return;
    }
    m_window.draft.saveNow();
    QStringList faults;
    QList<PublishedEntry> entries;
    {
        // The wait cursor covers only the reading of the pages; it is gone before a message or the
        // dialog appears.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        entries = PublishedEntries(m_context).list(&faults);
        QApplication::restoreOverrideCursor();
    }
    if (!faults.isEmpty())
        m_context.ui.message(MsgIcon::Exclamation, title,
                             QStringLiteral("These pages could not be read, so their entries are "
                                            "not listed:\n\n") +
                                 faults.join(QLatin1Char('\n')));
    const std::optional<PublishedEntriesDialog::Chosen> chosen =
        PublishedEntriesDialog::choose(entries, &m_window.widget);
    if (!chosen)
        return;
    if (chosen->choice == PublishedEntriesDialog::Choice::Delete) {
        m_change.remove(chosen->entry);
        return;
    }
    const std::optional<QString> text = m_change.open(chosen->entry);
    if (!text)
        return;
    // The opened text and the current text start out the same; update() later passes both to
    // m_change. In a published run nothing is set aside, because the editor then holds the closing
    // text and not a new entry.
    begin({chosen->entry, *text, *text, m_window.published ? QString() : m_window.entry.text()});
}

void EntryCorrection::begin(const EditSession::State& state) {
    // The session starts before the editor, the title or the commands are touched, so a failure
    // here leaves the window as it was.
    try {
        m_session.begin(state);
    } catch (const FileError& e) {
        e.show(m_context.ui, title, QStringLiteral("The entry cannot be corrected: "));
        m_session.end();
        return;
    }
    if (m_window.published) {
        m_window.lockEditor(false);
        m_window.draft.start(std::nullopt); // the edit is kept saved as the draft was
    }
    // Loading is no edit: one Ctrl+Z must not empty the entry.
    m_window.entry.load(state.text);
    m_window.draft.savedElsewhere(state.text);
    m_window.widget.setWindowTitle(m_session.windowTitle());
    m_add.setText(m_session.updateCaption());
    m_cancel.setEnabled(true);
    m_window.entry.setFocus();
}

void EntryCorrection::update() {
    if (!active())
        return;
    // A reference into the session's state: it must not be used after finish(), which ends the
    // session. When m_change.update() returns false, the correction stays active with its text
    // still in the editor.
    const EditSession::State& s = m_session.state();
    const QString text = m_window.entry.text();
    if (m_change.update(s.entry, s.opened, text))
        finish();
}

void EntryCorrection::cancel() {
    if (active())
        finish();
}

void EntryCorrection::finish() {
    // Copied before end(), because the text belongs to the state of the session that is about to
    // end.
    const QString setAside = m_session.state().setAside;
    m_session.end();
    m_add.setText(m_addCaption);
    m_cancel.setEnabled(false);
    if (m_window.published) {
        // One run still adds at most one new entry: the editor is locked again.
        m_window.lockEditor(true);
        m_window.entry.setText(AddEntry::closingText(m_context.session));
        m_window.draft.stop();
    } else {
        m_window.entry.load(setAside);
        m_window.draft.savedElsewhere(setAside);
    }
    m_window.widget.setWindowTitle(EntryDates(m_context).windowTitle());
    m_window.entry.setFocus();
}

void EntryCorrection::recover() {
    const std::optional<EditSession::State> left = EditSession::load(m_session.file());
    if (!left)
        return;
    EditSession::State state = *left;
    state.setAside = m_window.entry.text(); // the saved entry file's, as it was restored
    m_context.ui.message(
        MsgIcon::Information, title,
        QStringLiteral("The correction of the entry of %1 was under way when Inkwick last "
                       "stopped.  It is back in the editor; the new entry waits until it is "
                       "updated or cancelled.")
            .arg(EntryChange::nameOf(state.entry)));
    // The same path as a fresh choice, so the session starts again with the set-aside text just
    // filled in, and finish() later gives that text back.
    begin(state);
}

} // namespace inkwick
