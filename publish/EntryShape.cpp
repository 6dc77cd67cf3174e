// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/EntryShape.h"

#include <QRegularExpressionMatchIterator>

#include <algorithm>

namespace inkwick {

namespace {

// Writes entries into pages between a pair of markers and finds them again by position. The
// constructor cuts the template into pieces and builds three patterns from them, which merged and
// find then share, so both must work from the same template. find first collects the marked
// blocks, then looks outside them for older entries by the template's text, and last sorts and
// numbers the result. An entry whose bounds or text are in doubt is still listed, with the reason
// in notEditable. Positions handed out are offsets into the page passed to find, so they hold only
// for that very text.
const QString newEntryMarker = QStringLiteral("<!--New blog entry-->");
const QString textPlaceholder = QStringLiteral("{blogentrytext}");
const QString anchorPlaceholder = QStringLiteral("{bookmark}");
const QString datePlaceholder = QStringLiteral("{longdate}");
const QString openingHead = QStringLiteral("<!--inkwick:entry ");
const QString openingTail = QStringLiteral("-->");
const QLatin1String crlf("\r\n");
const QString templateName = QStringLiteral("~blogentry.htm");

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

// The next placeholder at or after from: its position and which one, or -1.
qsizetype nextPlaceholder(const QString& text, qsizetype from, QString* which) {
    // The nearest of the three wins, whatever their order in the list. When none is left, which is
    // not touched.
    qsizetype best = -1;
    for (const QString* p : {&textPlaceholder, &anchorPlaceholder, &datePlaceholder}) {
        const qsizetype at = text.indexOf(*p, from);
        if (at >= 0 && (best < 0 || at < best)) {
            best = at;
            *which = *p;
        }
    }
    return best;
}

// The template text as a pattern: literal text as it stands, each placeholder a group the
// first time and the same text again after that. Stops before the first entry text when
// prefixOnly is set.
QString patternOf(const QString& text, bool prefixOnly) {
    QString pattern;
    bool anchorSeen = false, dateSeen = false, textSeen = false;
    qsizetype from = 0;
    for (;;) {
        QString which;
        const qsizetype at = nextPlaceholder(text, from, &which);
        // A length of -1 takes all the rest, which is the literal text behind the last
        // placeholder. Escaping keeps characters such as "." and "(" in the template from acting
        // as pattern signs.
        pattern += QRegularExpression::escape(text.mid(from, at < 0 ? -1 : at - from));
        if (at < 0)
            break;
        if (which == textPlaceholder) {
            if (prefixOnly)
                break;
            // A group name may be defined only once in a pattern, hence the back reference for a
            // repeat, which also demands the same text in both places. The group is greedy and
            // crosses lines: if the text itself holds a copy of what follows the placeholder, the
            // last copy counts as the template's.
            pattern +=
                textSeen ? QStringLiteral("\\k<text>") : QStringLiteral("(?<text>[\\s\\S]*)");
            textSeen = true;
        } else if (which == anchorPlaceholder) {
            // An anchor ends at a quote, an angle bracket or white space, so it cannot run out of
            // its attribute: id="{bookmark}" takes just what stands between the quotes.
            pattern += anchorSeen ? QStringLiteral("\\k<anchor>")
                                  : QStringLiteral("(?<anchor>[^\"'<>\\s]+)");
            anchorSeen = true;
        } else {
            // The dot does not match a line break here, so a date has to stand on one line.
            pattern += dateSeen ? QStringLiteral("\\k<date>") : QStringLiteral("(?<date>.*?)");
            dateSeen = true;
        }
        from = at + which.size();
    }
    return pattern;
}

// What the program never writes into a page: bytes outside ASCII, and controls other than
// tab, CR and LF. Written back, such a text would not give the page's bytes again.
bool holdsBytesNotOurs(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u > 0x7f || (u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n');
    });
}

} // namespace

EntryShape::EntryShape(const QString& entryTemplate) {
    const qsizetype k = entryTemplate.indexOf(newEntryMarker);
    const qsizetype t = entryTemplate.indexOf(textPlaceholder);
    QString rest = entryTemplate;
    // The marker before the text belongs to m_before, and one behind the text to m_after. Either
    // way it stays outside the entry's block. Without a marker, or without {blogentrytext}, the
    // whole template is the part.
    if (k >= 0 && t > k) {
        m_before = entryTemplate.left(k + newEntryMarker.size());
        rest = entryTemplate.mid(k + newEntryMarker.size());
    } else if (k >= 0 && t >= 0) {
        // The place for the next entry behind this one: entries go oldest first.
        rest = entryTemplate.left(k);
        m_after = entryTemplate.mid(k);
    }
    qsizetype from = 0;
    while (from < rest.size() && isBlank(rest.at(from)))
        ++from;
    qsizetype to = rest.size();
    while (to > from && isBlank(rest.at(to - 1)))
        --to;
    // The blanks are kept, not dropped: merged puts them back outside the entry markers, so the
    // page keeps the template's spacing while the patterns work on a part without blanks at its
    // ends.
    m_lead = rest.left(from);
    m_part = rest.mid(from, to - from);
    m_trail = rest.mid(to);

    // Tied to both ends, so text added before or behind the template's own makes the match fail
    // instead of being passed over.
    m_whole.setPattern(QStringLiteral("\\A") + patternOf(m_part, false) + QStringLiteral("\\z"));
    const qsizetype textAt = m_part.indexOf(textPlaceholder);
    if (textAt >= 0) {
        m_prefix.setPattern(patternOf(m_part.left(textAt), true));
        m_suffix = m_part.mid(textAt + textPlaceholder.size());
    }
    // An old entry is told by the line with its anchor: the text around the first
    // {bookmark}, on its own line and with no other placeholder before it.
    const qsizetype anchorAt = m_part.indexOf(anchorPlaceholder);
    if (anchorAt >= 0 && (textAt < 0 || anchorAt < textAt)) {
        QString which;
        // On the first line lastIndexOf gives -1, and adding 1 makes that the start of the part.
        const qsizetype lineStart = m_part.lastIndexOf(QLatin1Char('\n'), anchorAt) + 1;
        const qsizetype other = nextPlaceholder(m_part, 0, &which);
        // With no placeholder before the anchor, the text in front of it has the same length in
        // each entry. That is what lets find step back by m_looseOffset to the entry's start.
        if (other == anchorAt) {
            const qsizetype afterAnchor = anchorAt + anchorPlaceholder.size();
            qsizetype lineEnd = m_part.indexOf(QLatin1Char('\r'), afterAnchor);
            const qsizetype next = nextPlaceholder(m_part, afterAnchor, &which);
            // The stretch ends at the line's end, at the next placeholder or at the end of the
            // part, whichever comes first, because a placeholder has no fixed text to compare.
            if (lineEnd < 0 || (next >= 0 && next < lineEnd))
                lineEnd = next < 0 ? m_part.size() : next;
            // Up to the end of the tag that carries the anchor: what follows may change.
            if (const qsizetype tagEnd = m_part.indexOf(QLatin1Char('>'), afterAnchor);
                tagEnd >= 0 && tagEnd < lineEnd)
                lineEnd = tagEnd + 1;
            // For a line <article id="{bookmark}">{longdate}, before is <article id=" and after is
            // "> up to the end of the tag.
            const QString before = m_part.mid(lineStart, anchorAt - lineStart);
            const QString after = m_part.mid(afterAnchor, lineEnd - afterAnchor);
            // With nothing on either side the pattern would match nearly any word of a page, so
            // m_loose stays empty and find falls back on m_prefix.
            if (!before.isEmpty() || !after.isEmpty()) {
                m_loose.setPattern(QRegularExpression::escape(before) +
                                   QStringLiteral("(?<anchor>[^\"'<>\\s]+)") +
                                   QRegularExpression::escape(after));
                m_looseOffset = lineStart;
            }
        }
    }
}

QString EntryShape::openingMarker(const QString& anchor) {
    return openingHead + anchor + openingTail;
}

// The entry markers go between the outer blanks and the part, each parted from it by one CRLF that
// find takes off again. The blanks hold no placeholder and need no fill. The anchor goes into the
// opening marker as given.
QString EntryShape::merged(const std::function<QString(const QString&)>& fill,
                           const QString& anchor) const {
    return fill(m_before) + m_lead + openingMarker(anchor) + crlf + fill(m_part) + crlf +
           closingMarker() + m_trail + fill(m_after);
}

// Records where the entry's text lies and reads its title. Text with foreign bytes gets a reason
// in notEditable and no positions. find looks at editable() after this call and then withdraws the
// block's end.
void EntryShape::fillIn(const QString& page, PublishedEntry& entry, qsizetype from,
                        qsizetype to) const {
    const QStringView text = QStringView(page).mid(from, to - from);
    if (holdsBytesNotOurs(text)) {
        entry.notEditable = QStringLiteral("its text holds bytes that Inkwick does not write "
                                           "(it was changed in another editor)");
        return;
    }
    entry.textFrom = from;
    entry.textTo = to;
    // These three offsets count from the start of the text, not of the page. Without a complete
    // <h4> the title stays as it was.
    const qsizetype h = text.indexOf(QLatin1String("<h4"));
    if (h >= 0) {
        const qsizetype open = text.indexOf(QLatin1Char('>'), h);
        const qsizetype close = text.indexOf(QLatin1String("</h4>"), h);
        if (open >= 0 && close > open)
            entry.title = plain(text.mid(open + 1, close - open - 1));
    }
}

// Positions in the result are half-open: blockFrom and textFrom are the first character, blockTo
// and textTo the one behind the last. blockTo is set to -1 for an entry that was delimited but
// turned out not to be editable.
QList<PublishedEntry> EntryShape::find(const QString& page, const QString& leaf,
                                       const QString& month) const {
    QList<PublishedEntry> out;
    struct Range {
        qsizetype from, to;
    };
    // The stretches of page already claimed by markers; the search for older entries keeps out of
    // them.
    QList<Range> marked;
    const auto base = [&] {
        PublishedEntry e;
        e.page = leaf;
        e.month = month;
        return e;
    };

    for (qsizetype pos = page.indexOf(openingHead); pos >= 0;
         pos = page.indexOf(openingHead, pos + openingHead.size())) {
        const qsizetype idFrom = pos + openingHead.size();
        const qsizetype idEnd = page.indexOf(openingTail, idFrom);
        // An opening with no proper end would otherwise take text up to some later "-->" as its
        // anchor. A ">" in between or more than 400 characters shows that, and the opening is
        // passed over.
        if (idEnd < 0 || idEnd - idFrom > 400 ||
            QStringView(page).mid(idFrom, idEnd - idFrom).contains(QLatin1Char('>')))
            continue;
        PublishedEntry e = base();
        e.marked = true;
        e.anchor = page.mid(idFrom, idEnd - idFrom);
        e.blockFrom = pos;
        const qsizetype openEnd = idEnd + openingTail.size();
        const qsizetype close = page.indexOf(closingMarker(), openEnd);
        const qsizetype nextOpen = page.indexOf(openingHead, openEnd);
        // A closing marker behind the next opening belongs to that next entry. With openings at
        // 100 and 900 and one closing at 1500, the entry at 100 is listed as lacking its end and
        // the one at 900 gets the closing.
        if (close < 0 || (nextOpen >= 0 && nextOpen < close)) {
            e.notEditable =
                QStringLiteral("its closing marker '%1' is missing").arg(closingMarker());
            // The entry's own anchor line is not taken for an older entry.
            qsizetype to = openEnd;
            if (m_loose.isValid() && !m_loose.pattern().isEmpty()) {
                const QRegularExpressionMatch m = m_loose.match(page, openEnd);
                // An anchor line behind the next opening marker is that entry's own, so it must
                // not stretch this range.
                if (m.hasMatch() && (nextOpen < 0 || m.capturedStart() < nextOpen))
                    to = m.capturedEnd();
            }
            marked.append({pos, to});
            out.append(e);
            continue;
        }
        qsizetype from = openEnd;
        // Takes off the line break merged writes after the opening marker; the one before the
        // closing marker goes below. Left in, they would make the match with m_whole fail.
        if (QStringView(page).mid(from, 2) == crlf)
            from += 2;
        qsizetype to = close;
        // The bound keeps one line break from being taken twice: if the markers are parted by a
        // single CRLF, from already equals to, and to must not fall below it.
        if (to - 2 >= from && QStringView(page).mid(to - 2, 2) == crlf)
            to -= 2;
        e.blockTo = close + closingMarker().size();
        if (QStringView(page).mid(e.blockTo, 2) == crlf)
            e.blockTo += 2;
        // Claimed before the shape is checked, so that a block that no longer fits the template is
        // not listed a second time as an older entry.
        marked.append({pos, e.blockTo});
        // The match runs on a cut-out piece, so its positions start at 0 and from is added to them
        // below. A template without {blogentrytext} has no such group, and its start is then
        // negative.
        const QRegularExpressionMatch m = m_whole.match(page.mid(from, to - from));
        if (!m.hasMatch() || m.capturedStart(QStringLiteral("text")) < 0) {
            e.notEditable = QStringLiteral("it no longer has the shape of the entry template '%1'")
                                .arg(templateName);
        } else {
            e.date = plain(m.captured(QStringLiteral("date")));
            fillIn(page, e, from + m.capturedStart(QStringLiteral("text")),
                   from + m.capturedEnd(QStringLiteral("text")));
        }
        if (!e.editable())
            e.blockTo = -1;
        out.append(e);
    }

    // Entries from before the markers: each starts where the template's text before the
    // anchor stands, and runs to the next one.
    const auto inMarked = [&marked](qsizetype at) {
        return std::any_of(marked.begin(), marked.end(),
                           [at](const Range& r) { return at >= r.from && at < r.to; });
    };
    struct Candidate {
        qsizetype start;
        QString anchor;
    };
    QList<Candidate> candidates;
    const bool loose = !m_loose.pattern().isEmpty() && m_loose.isValid();
    if (loose || (!m_prefix.pattern().isEmpty() && m_prefix.isValid())) {
        // m_loose is preferred because it asks only for the anchor's surroundings: an old entry
        // whose beginning was changed elsewhere is still found and listed with a reason. m_prefix
        // would miss it.
        QRegularExpressionMatchIterator it = (loose ? m_loose : m_prefix).globalMatch(page);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // A match of m_loose begins at the anchor's line, not at the entry. If that line
            // starts 6 characters into the part, a match at 106 means an entry at 100. A result
            // below 0 cannot be an entry of this template.
            const qsizetype start = m.capturedStart() - (loose ? m_looseOffset : 0);
            if (start < 0 || inMarked(m.capturedStart()))
                continue;
            candidates.append({start, m.captured(QStringLiteral("anchor"))});
        }
    }
    // Blanks alone stand everywhere on a page and mark no end, and a suffix that repeats the
    // entry's text cannot be searched for as fixed text.
    const bool endKnown = !m_suffix.trimmed().isEmpty() && !m_suffix.contains(textPlaceholder);
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        PublishedEntry e = base();
        const qsizetype start = candidates[i].start;
        e.anchor = candidates[i].anchor;
        e.blockFrom = start;
        // The entry must end before the next candidate, or before a marked block if one starts
        // sooner: with candidates at 100 and 900 and a marked block at 600, the region ends at
        // 600.
        qsizetype regionEnd = i + 1 < candidates.size() ? candidates[i + 1].start : page.size();
        for (const Range& r : marked) {
            if (r.from > start && r.from < regionEnd)
                regionEnd = r.from;
        }
        // Matched at start itself, not searched for from there; a plain search could settle on a
        // later entry and give this one the wrong text.
        const QRegularExpressionMatch m =
            m_prefix.match(page, start, QRegularExpression::NormalMatch,
                           QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch() || m.capturedEnd() > regionEnd) {
            e.notEditable =
                QStringLiteral("its beginning does not have the shape of the entry template '%1'")
                    .arg(templateName);
            out.append(e);
            continue;
        }
        e.date = plain(m.captured(QStringLiteral("date")));
        if (!endKnown) {
            e.notEditable = QStringLiteral("the entry template '%1' marks no end of an entry")
                                .arg(templateName);
            out.append(e);
            continue;
        }
        // The suffix is made into what the page should hold for this entry. The date goes in as
        // captured, references included, since the plain form in e.date might differ from the
        // page's bytes.
        QString suffix = m_suffix;
        suffix.replace(anchorPlaceholder, e.anchor);
        suffix.replace(datePlaceholder, m.captured(QStringLiteral("date")));
        const qsizetype textFrom = m.capturedEnd();
        const qsizetype end = page.indexOf(suffix, textFrom);
        const QString shownEnd = suffix.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
        // The whole suffix has to fit inside the region; one that reaches past it belongs, at
        // least in part, to the next entry.
        if (end < 0 || end + suffix.size() > regionEnd) {
            e.notEditable =
                QStringLiteral("its end ('%1') is not found before the next entry").arg(shownEnd);
        } else if (const qsizetype again = page.indexOf(suffix, end + 1);
                   again >= 0 && again + suffix.size() <= regionEnd) {
            // The text itself may hold a copy of the suffix, such as a typed closing tag. Choosing
            // either place could cut the entry short or take in too much, so none is chosen.
            e.notEditable = QStringLiteral("its end ('%1') stands more than once before the next "
                                           "entry, so where it ends is in doubt")
                                .arg(shownEnd);
        } else {
            fillIn(page, e, textFrom, end);
            e.blockTo = end + suffix.size();
            if (QStringView(page).mid(e.blockTo, 2) == crlf)
                e.blockTo += 2;
        }
        if (!e.editable())
            e.blockTo = -1;
        out.append(e);
    }

    // Marked entries were added first and older ones after them, so page order has to be restored
    // before the count below, which relies on it.
    std::sort(out.begin(), out.end(), [](const PublishedEntry& a, const PublishedEntry& b) {
        return a.blockFrom < b.blockFrom;
    });
    // Tells entries with the same anchor apart: for three of them occurrence is raised by 0, 1 and
    // 2, going down the page.
    for (qsizetype i = 0; i < out.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j) {
            if (out[j].anchor == out[i].anchor)
                ++out[i].occurrence;
        }
    }
    return out;
}

QString EntryShape::typedText(QStringView pageText) {
    QString out;
    out.reserve(pageText.size());
    for (qsizetype i = 0; i < pageText.size(); ++i) {
        // A number with a leading zero is left as it stands: "&#0233;" would come back as "&#233;"
        // and change the page's bytes.
        if (pageText.at(i) == QLatin1Char('&') && i + 3 < pageText.size() &&
            pageText.at(i + 1) == QLatin1Char('#') && pageText.at(i + 2) != QLatin1Char('0')) {
            qsizetype j = i + 2;
            char32_t code = 0;
            // The bound on j allows 8 digits at most, so code cannot overflow its 32 bits. A
            // longer number meets a digit where the ";" should be and stays as typed.
            while (j < pageText.size() && j - i < 10 && pageText.at(j).isDigit() &&
                   pageText.at(j).unicode() < 0x80) {
                code = code * 10 + char32_t(pageText.at(j).unicode() - '0');
                ++j;
            }
            // Only what toPageText writes: a character above ASCII that XML allows.
            if (j > i + 2 && j < pageText.size() && pageText.at(j) == QLatin1Char(';') &&
                code > 0x7f && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff) &&
                code != 0xfffe && code != 0xffff) {
                out += QString::fromUcs4(&code, 1);
                // j is at the ";" and the loop's own step goes past it. For "&#233;" all six
                // characters are used up for one; "&#65;" is ASCII and is copied as it is.
                i = j;
                continue;
            }
        }
        out += pageText.at(i);
    }
    return out;
}

QString EntryShape::plain(QStringView html) {
    QString text;
    bool inTag = false;
    for (const QChar c : html) {
        if (c == QLatin1Char('<'))
            inTag = true;
        else if (c == QLatin1Char('>'))
            inTag = false;
        else if (!inTag)
            text += c;
    }
    // Numeric references are turned back only after the tags are out.
    text = typedText(text);
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // The ampersand comes last, so that "&amp;lt;" ends as "&lt;", the text a reader sees on the
    // page, and not as "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text.simplified();
}

} // namespace inkwick
