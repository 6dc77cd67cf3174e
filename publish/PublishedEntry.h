// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace inkwick {

// One entry found on a page of the blog: where it stands, what the list shows of it, and,
// when its start and end can be told without doubt, where its block and its text are.
struct PublishedEntry {
    QString page;  // the page's leaf name
    QString month; // "YYYY_MM", the month the page shows
    QString anchor;
    int occurrence = 0;  // among the page's entries with the same anchor, from the top
    QString date;        // the heading's date as the page shows it, as plain text
    QString title;       // the first section title, as plain text; empty when it has none
    bool marked = false; // written between our own markers
    QString notEditable; // why it cannot be edited or deleted; empty when it can
    // Byte positions in the page: the block a deletion takes out, the text an edit replaces.
    qsizetype blockFrom = -1;
    qsizetype blockTo = -1;
    qsizetype textFrom = -1;
    qsizetype textTo = -1;

    bool editable() const { return notEditable.isEmpty(); }
};

} // namespace inkwick
