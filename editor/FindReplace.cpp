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
    m_ui.message(MsgIcon::Information, QStringLiteral("Find"),
                 QStringLiteral("Inkwick has finished searching"));
    m_entry.setSelStart(0);
    return -1;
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
    EditBlock block(m_entry);
    m_entry.setSelStart(0);
    // Each search starts right behind the text just inserted, so inserted text is never
    // searched again. (Leaving that to the caret rule of FindIt would find a one-character
    // replacement at the very top again when it matches, and never end.)
    qsizetype from = 0;
    for (;;) {
        const int found = select(from, true);
        if (found == -1)
            break;
        m_entry.setSelText(replaceText);
        from = found + replaceText.size();
    }
}

} // namespace inkwick
