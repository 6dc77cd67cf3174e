// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishedEntry.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <functional>

namespace inkwick {

// What the entry template "~blogentry.htm" makes of an entry, and how an entry is found
// again on a page. Add Entry puts markers of our own around the part of the template that
// holds the entry (the "<!--New blog entry-->" place for the next one stays outside):
//
//     <!--New blog entry-->
//     <!--inkwick:entry thursday_17th_december_2026-->
//     <article ...>...the entry...</article>
//     <!--/inkwick:entry-->
//
// so templates need no change. Entries written before the markers are found by their anchor
// and the template's shape: the template's text before the entry starts one, the text after
// it ends it, and an entry whose end stands nowhere, or more than once, before the next one
// is listed with the reason it cannot be edited.
class EntryShape {
public:
    explicit EntryShape(const QString& entryTemplate);

    static QString openingMarker(const QString& anchor);
    static QString closingMarker() { return QStringLiteral("<!--/inkwick:entry-->"); }

    // The entry as it goes into a page, markers included: fill() puts the date, the anchor and
    // the entry into a piece of the template.
    QString merged(const std::function<QString(const QString&)>& fill, const QString& anchor) const;

    // Every entry of the page, in page order. The page is text of one character per byte.
    // leaf: the page's name; month: the month it shows.
    QList<PublishedEntry> find(const QString& page, const QString& leaf,
                               const QString& month) const;

    // The entry's own text as it was typed: what the page holds, with the references the
    // program made of characters outside ASCII turned back into them. Written again through
    // toPageText it gives the page's bytes back.
    static QString typedText(QStringView pageText);
    // Text of a page made plain: tags taken out, the common references turned into
    // characters, runs of blanks made one space.
    static QString plain(QStringView html);

private:
    void fillIn(const QString& page, PublishedEntry& entry, qsizetype from, qsizetype to) const;

    QString m_before; // the template up to the entry's part (with "<!--New blog entry-->")
    QString m_lead;   // blanks before the part
    QString m_part;   // the part that holds {blogentrytext}, without blanks around it
    QString m_trail;
    QString m_after;
    QString m_suffix;            // the part behind {blogentrytext}
    QRegularExpression m_whole;  // the part, from its start to its end
    QRegularExpression m_prefix; // the part up to the entry's text
    QRegularExpression m_loose;  // what stands around the anchor in the part's first lines
    qsizetype m_looseOffset = 0; // where that stands in the part
};

} // namespace inkwick
