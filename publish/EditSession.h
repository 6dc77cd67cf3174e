// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishedEntry.h"

#include <QString>
#include <optional>

namespace inkwick {

// A published entry being corrected in the editor: which entry, the text it had when it was
// opened, and the new entry that was set aside for it. The edit is kept in a file of its own
// (beside the saved entry) while it lasts, so that a crash brings it back at the next start;
// the saved entry file keeps the new entry all the while.
class EditSession {
public:
    struct State {
        PublishedEntry entry;
        QString opened;   // the entry's text as it was opened
        QString text;     // as the editor holds it
        QString setAside; // the new entry under way
    };

    explicit EditSession(QString file);

    bool active() const { return m_state.has_value(); }
    const QString& file() const { return m_file; }
    const State& state() const { return *m_state; }

    // Begins the edit and keeps it in the file. Throws FileError.
    void begin(const State& state);
    // The text as it stands now. Throws FileError.
    void save(const QString& text);
    // The edit is over (updated or cancelled): its file goes.
    void end();

    // An edit a crash left in the file; nothing when there is none, or it cannot be read.
    static std::optional<State> load(const QString& file);

    // "Inkwick - correcting the entry of Thursday 17th December 2026, "Snow""
    QString windowTitle() const;
    // What the Add Entry command says while an entry is corrected, naming it by its date:
    // "&Update Published Entry of Thursday 17th December 2026".
    QString updateCaption() const;

private:
    void write() const;

    QString m_file;
    std::optional<State> m_state;
};

} // namespace inkwick
