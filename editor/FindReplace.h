// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EntryBox.h"
#include "core/Ui.h"

#include <QString>

namespace inkwick {

// Find, Replace and Replace All on the entry box. The search position lives in the entry's
// selection only, so the person may move the caret between searches.
class FindReplace {
public:
    FindReplace(EntryBox& entry, Ui& ui);

    QString findText;
    QString replaceText;
    bool matchCase = false;

    // Selects the next match, starting one character after the selection start (at 0 when
    // nothing is selected at the very top). Returns the match's 0-based start; when there is
    // none: with FindMode announces the end, puts the caret at the top and returns -1,
    // without it changes nothing and returns 0.
    int FindIt(bool FindMode);

    // Replaces the selection if it is the search text, then finds the next match, which may
    // begin right behind the inserted text.
    void Replace();

    // Replaces every match from the top to the end, never searching inserted text, and
    // ends with the end-of-search message and the caret at the top.
    void ReplaceAll();

private:
    bool selectionMatches() const;
    int findFrom(qsizetype from) const;
    // Selects the first match at or after from; otherwise as FindIt.
    int select(qsizetype from, bool FindMode);
    // The end of a search: "Inkwick has finished searching", and the caret back at the top.
    void finished();

    EntryBox& m_entry;
    Ui& m_ui;
};

} // namespace inkwick
