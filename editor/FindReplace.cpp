// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FindReplace.h"

namespace inkwick {

FindReplace::FindReplace(EntryBox& entry, Ui& ui) : m_entry(entry), m_ui(ui) {}

int FindReplace::findFrom(qsizetype from) const {
    if (findText.isEmpty())
        return -1;
    // A case-blind search keeps positions in the entry's own text.
    return static_cast<int>(m_entry.text().indexOf(
        findText, from, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive));
}

int FindReplace::select(qsizetype from, bool FindMode) {
    const int found = findFrom(from);
    if (found >= 0) {
        m_entry.setSelStart(found);
        m_entry.setSelLength(static_cast<int>(findText.size()));
        return found;
    }
    if (!FindMode)
        return 0;
    finished();
    return -1;
}

void FindReplace::finished() {
    m_ui.message(MsgIcon::Information, QStringLiteral("Find"),
                 QStringLiteral("Inkwick has finished searching"));
    m_entry.setSelStart(0);
}

int FindReplace::FindIt(bool FindMode) {
    const int start = m_entry.selStart();
    const int length = m_entry.selLength();
    // With a match selected, or a caret inside the text, the search starts one character
    // later, so repeated searches walk on (overlapping matches included).
    return select((start == 0 && length == 0) ? 0 : start + 1, FindMode);
}

bool FindReplace::selectionMatches() const {
    return !findText.isEmpty() &&
           m_entry.selText().compare(findText,
                                     matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

void FindReplace::Replace() {
    if (!selectionMatches()) {
        FindIt(true);
        return;
    }
    const int start = m_entry.selStart();
    {
        EditBlock block(m_entry);
        m_entry.setSelText(replaceText);
    }
    // The next match may begin right behind the inserted text ("catcat"); a search from the
    // caret would start one character later and skip it.
    select(start + replaceText.size(), true);
}

void FindReplace::ReplaceAll() {
    if (findText.isEmpty())
        return;
    // Every match of the text as it stands, left to right, is replaced; the scan goes on
    // behind each match, so inserted text is never searched again. The new text is built in
    // one pass and set at once: one undo step, and fast in a long entry with many matches.
    const QString text = m_entry.text();
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString result;
    qsizetype from = 0;
    int replaced = 0;
    for (qsizetype found; (found = text.indexOf(findText, from, cs)) >= 0;
         from = found + findText.size()) {
        if (result.isEmpty())
            result.reserve(text.size());
        result.append(QStringView(text).mid(from, found - from)).append(replaceText);
        ++replaced;
    }
    if (from > 0) {
        result.append(QStringView(text).mid(from));
        EditBlock block(m_entry);
        m_entry.setText(result);
    }
    if (replaced == 0)
        m_ui.status(QStringLiteral("Nothing replaced: no match"));
    else
        m_ui.status(replaced == 1 ? QStringLiteral("Replaced once")
                                  : QStringLiteral("Replaced %1 times").arg(replaced));
    finished();
}

} // namespace inkwick
