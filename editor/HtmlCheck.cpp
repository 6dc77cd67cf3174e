// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/HtmlCheck.h"

#include "editor/HtmlScanner.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace inkwick {

namespace {

// The elements of HTML, with the old presentational ones writers still type; "<" before any
// other name ("x<y") is a bare "<".
constexpr std::array<std::string_view, 128> Elements = {
    "a",      "abbr",     "acronym",  "address", "area",     "article",    "aside",      "audio",
    "b",      "base",     "bdi",      "bdo",     "big",      "blockquote", "body",       "br",
    "button", "canvas",   "caption",  "center",  "cite",     "code",       "col",        "colgroup",
    "data",   "datalist", "dd",       "del",     "details",  "dfn",        "dialog",     "dir",
    "div",    "dl",       "dt",       "em",      "embed",    "fieldset",   "figcaption", "figure",
    "font",   "footer",   "form",     "frame",   "frameset", "h1",         "h2",         "h3",
    "h4",     "h5",       "h6",       "head",    "header",   "hgroup",     "hr",         "html",
    "i",      "iframe",   "img",      "input",   "ins",      "kbd",        "label",      "legend",
    "li",     "link",     "main",     "map",     "mark",     "marquee",    "math",       "menu",
    "meta",   "meter",    "nav",      "nobr",    "noscript", "object",     "ol",         "optgroup",
    "option", "output",   "p",        "param",   "picture",  "pre",        "progress",   "q",
    "rb",     "rp",       "rt",       "rtc",     "ruby",     "s",          "samp",       "script",
    "search", "section",  "select",   "slot",    "small",    "source",     "span",       "strike",
    "strong", "style",    "sub",      "summary", "sup",      "svg",        "table",      "tbody",
    "td",     "template", "textarea", "tfoot",   "th",       "thead",      "time",       "title",
    "tr",     "track",    "tt",       "u",       "ul",       "var",        "video",      "wbr"};

// Elements that never hold anything, so never close.
constexpr std::array<std::string_view, 14> Empty = {"area",  "base",   "br",    "col",  "embed",
                                                    "hr",    "img",    "input", "link", "meta",
                                                    "param", "source", "track", "wbr"};

// Elements whose closing tag HTML lets the writer leave out.
constexpr std::array<std::string_view, 18> OptionalEnd = {
    "body", "colgroup", "dd", "dt", "head", "html",  "li", "optgroup", "option",
    "p",    "rb",       "rp", "rt", "rtc",  "tbody", "td", "tfoot",    "th"};

// Raw text: the browser reads no tag and no reference inside them but their closing tag.
constexpr std::array<std::string_view, 2> RawText = {"script", "style"};

// Compares exactly, and the tables are in lower case, so the name must be lowered first, as nameAt
// does.
template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, const QString& name) {
    return std::any_of(names.begin(), names.end(), [&name](std::string_view n) {
        return name == QLatin1String(n.data(), static_cast<qsizetype>(n.size()));
    });
}

bool isKnown(const QString& name) {
    // Custom elements have a hyphen in their name.
    return among(Elements, name) || name.contains(u'-');
}

// True when a missing closing tag is a fault. "thead" and "tr" are let off here as well as the
// names in OptionalEnd.
bool mustClose(const QString& name) {
    return !among(Empty, name) && !among(OptionalEnd, name) && name != QLatin1String("thead") &&
           name != QLatin1String("tr");
}

// The length of the character reference at i ("&amp;", "&#233;", "&#x41;"), or 0; the same
// reading as the colouring's.
qsizetype referenceAt(QStringView text, qsizetype i, qsizetype end) {
    // Expects a "&" at i and reads no further than end. For "&#233;" the digits run from 2 to 5,
    // the ";" stands at 5, and the result is 6. A name is not looked up: any ASCII letter followed
    // by ASCII letters or digits will do.
    qsizetype j = i + 1;
    if (j < end && text.at(j) == u'#') {
        ++j;
        const bool hex = j < end && (text.at(j) == u'x' || text.at(j) == u'X');
        if (hex)
            ++j;
        const qsizetype digits = j;
        while (j < end && (text.at(j).isDigit() ||
                           (hex && QStringLiteral("abcdefABCDEF").contains(text.at(j)))))
            ++j;
        // "&#;" and "&#x;" have no digits and so are no references.
        if (j == digits)
            return 0;
    } else {
        if (j >= end || !text.at(j).isLetter() || text.at(j).unicode() >= 128)
            return 0;
        while (j < end && text.at(j).isLetterOrNumber() && text.at(j).unicode() < 128)
            ++j;
    }
    // Without the ";" it is a bare "&", as in "AT&T".
    return j < end && text.at(j) == u';' ? j + 1 - i : 0;
}

// One change to the text. Positions are those of the unchanged text; removed is 0 for a pure
// insertion, and inserted is empty for a deletion.
struct Edit {
    qsizetype at = 0;
    qsizetype removed = 0;
    QString inserted;
};

// Walks the text once, line by line, and gathers the findings and the edits that mend them side by
// side. HtmlScanner splits a line into parts; a tag's name first becomes m_pending, its ">" moves
// it onto the stack m_open, and a closing tag takes it off again. Whatever is on the stack at the
// end was left open. An object is good for one run().
class Checker {
public:
    // Only a reference is kept, so the text must outlive the checker.
    explicit Checker(const QString& text) : m_text(text) {}

    void run() {
        // The scanner's state goes from line to line, so a tag may run over several of them.
        int state = HtmlScanner::Start;
        qsizetype lineStart = 0;
        int line = 1;
        for (;;) {
            const qsizetype newline = m_text.indexOf(u'\n', lineStart);
            qsizetype end = newline < 0 ? m_text.size() : newline;
            // The CR of a CR LF is left out of the line, but positions still count it, since they
            // index the whole text.
            if (end > lineStart && m_text.at(end - 1) == u'\r')
                --end;
            state = scanLine(lineStart, end, line, state);
            if (newline < 0)
                break;
            lineStart = newline + 1;
            ++line;
        }
        // A tag cut off by the end of the text has to join the open ones before they are closed.
        flushPending();
        QString closers;
        // The innermost element closes first: "<div><b>x" gets "</b></div>" behind it, as a single
        // edit.
        while (!m_open.empty()) {
            closers += closeTop();
        }
        if (!closers.isEmpty())
            m_edits.push_back({m_text.size(), 0, closers});
        // A LeftOpen finding is made late but points back to its opening tag, and "between"
        // reports each "<" of a stretch before its "&", so the findings do not arise in text
        // order.
        std::stable_sort(
            m_findings.begin(), m_findings.end(),
            [](const HtmlFinding& a, const HtmlFinding& b) { return a.start < b.start; });
    }

    std::vector<HtmlFinding> m_findings;
    std::vector<Edit> m_edits;

private:
    // An opening tag, kept for matching and for marking it in a finding. At first length covers
    // only the "<" and the name; the ">" extends it.
    struct Open {
        QString name;
        qsizetype start = 0;
        qsizetype length = 0;
        int line = 0;
    };

    QString nameAt(qsizetype from, qsizetype to) const {
        return m_text.mid(from, to - from).toLower();
    }

    // Only the innermost element counts, because no tag opens anything inside script or style.
    // While "<script" is still pending this is false, so the values of its own attributes are
    // checked.
    bool inRawText() const { return !m_open.empty() && among(RawText, m_open.back().name); }
    // Inside svg and math the names are those of other vocabularies.
    bool inForeign() const {
        return std::any_of(m_open.begin(), m_open.end(), [](const Open& o) {
            return o.name == QLatin1String("svg") || o.name == QLatin1String("math");
        });
    }

    void find(HtmlFault fault, qsizetype start, qsizetype length, int line, QString what,
              QString fix) {
        m_findings.push_back({line, static_cast<int>(start), static_cast<int>(length), fault,
                              std::move(what), std::move(fix)});
    }

    void bareLessThan(qsizetype at, int line) {
        find(HtmlFault::BareLessThan, at, 1, line, QStringLiteral("\"<\" starts no tag"),
             QStringLiteral("write it as &lt;"));
        // The finding and its edit are made together, so the list and the mended text agree.
        m_edits.push_back({at, 1, QStringLiteral("&lt;")});
    }

    // A reference must end before "to" to count; one cut off there leaves its "&" bare.
    void bareAmpersands(qsizetype from, qsizetype to, int line) {
        for (qsizetype i = from; i < to; ++i) {
            if (m_text.at(i) != u'&')
                continue;
            const qsizetype length = referenceAt(m_text, i, to);
            if (length > 0) {
                // Jumps to the reference's ";" and the loop's ++i steps over it, so the mended
                // text never turns "&amp;" into "&amp;amp;".
                i += length - 1;
                continue;
            }
            find(HtmlFault::BareAmpersand, i, 1, line,
                 QStringLiteral("\"&\" starts no character reference"),
                 QStringLiteral("write it as &amp;"));
            m_edits.push_back({i, 1, QStringLiteral("&amp;")});
        }
    }

    // Text between the scanner's parts: a "<" there opens nothing, a "&" refers to nothing.
    void between(qsizetype from, qsizetype to, int line) {
        if (inRawText())
            return;
        for (qsizetype i = from; i < to; ++i) {
            if (m_text.at(i) == u'<')
                bareLessThan(i, line);
        }
        bareAmpersands(from, to, line);
    }

    // Scans [from, end) of the text, a line of it, as the colouring does; where the check
    // reads the line otherwise than the colouring (a "<" before no element's name, a value
    // that runs on past a bare quote) it goes on scanning behind that place.
    int scanLine(qsizetype from, qsizetype end, int line, int state) {
        for (;;) {
            // Span positions count from the place where this scan began, hence the "from +" below.
            // The list is new for each round, since a resumed scan replaces the rest of the old
            // one.
            std::vector<HtmlSpan> spans;
            const int next = HtmlScanner::scanLine(QStringView(m_text).mid(from, end - from), state,
                                                   &spans, nullptr);
            qsizetype cursor = from;
            bool again = false;
            for (const HtmlSpan& s : spans) {
                const qsizetype start = from + s.start;
                const qsizetype stop = start + s.length;
                // The gap before a part has to be checked before the part itself, which may open
                // or close an element and so change what inRawText says.
                between(cursor, start, line);
                cursor = stop;
                const qsizetype resume = part(s.part, start, stop, end, line, state);
                if (resume >= 0) {
                    // The resume place lies behind the part's start, so each round begins further
                    // on and the loop ends. The spans left over and "next" came from the reading
                    // now given up.
                    from = resume;
                    again = true;
                    break;
                }
            }
            if (!again) {
                // The tail behind the last part, or the whole line if it has no parts.
                between(cursor, end, line);
                return next;
            }
        }
    }

    // Reads one part; returns where to scan again (with state set), or -1 to go on.
    qsizetype part(HtmlPart kind, qsizetype start, qsizetype stop, qsizetype end, int line,
                   int& state) {
        switch (kind) {
        case HtmlPart::Tag:
            return tag(start, stop, end, line, state);
        case HtmlPart::AttributeValue:
            return value(start, stop, end, line, state);
        default:
            return -1;
        }
    }

    // Checks an attribute's value and decides whether the quote that ended it for the scanner
    // really closes it. In title="say "hi" now"> the scanner stops at the quote before hi; the
    // quote before ">" is the real end, and the two between become "&quot;".
    qsizetype value(qsizetype start, qsizetype stop, qsizetype end, int line, int& state) {
        if (inRawText())
            return -1;
        const auto closesValue = [&](qsizetype at) {
            // What may follow the closing quote of a value: the end of the line or the tag,
            // or the next attribute.
            qsizetype j = at + 1;
            while (j < end && m_text.at(j).isSpace())
                ++j;
            if (j == end || m_text.at(j) == u'>' || m_text.mid(j, 2) == u"/>")
                return true;
            // Something stands right against the quote, as the h in "say "hi", so the quote
            // belongs to the value.
            if (j == at + 1)
                return false;
            while (j < end && (m_text.at(j).isLetterOrNumber() || m_text.at(j) == u'-'))
                ++j;
            // A word counts as the next attribute only with "=" right behind it. That is how the
            // quote after hi is told from a closing one: now is followed by a quote.
            return j < end && m_text.at(j) == u'=';
        };
        const bool quoted =
            m_text.at(start) == u'"' && stop - start >= 2 && m_text.at(stop - 1) == u'"';
        // Single-quoted and unquoted values, and those that reach the end of the line, keep the
        // scanner's reading; only their "&" are checked.
        if (!quoted || stop == end || closesValue(stop - 1)) {
            bareAmpersands(start, stop, line);
            return -1;
        }
        qsizetype close = -1;
        // Takes the first later quote on this line that can close the value.
        for (qsizetype j = stop; j < end && close < 0; ++j) {
            if (m_text.at(j) == u'"' && closesValue(j))
                close = j;
        }
        // No such quote, so the scanner's end of the value stands and no quote is reported.
        if (close < 0) {
            bareAmpersands(start, stop, line);
            return -1;
        }
        // Both outer quotes are left out; only those between them are replaced.
        for (qsizetype j = start + 1; j < close; ++j) {
            if (m_text.at(j) != u'"')
                continue;
            find(HtmlFault::BareQuote, j, 1, line,
                 QStringLiteral("'\"' inside a value quoted with '\"'"),
                 QStringLiteral("write it as &quot;"));
            m_edits.push_back({j, 1, QStringLiteral("&quot;")});
        }
        bareAmpersands(start, close + 1, line);
        // Behind the closing quote the tag still goes on, so the rest must be scanned as
        // attributes and not as text.
        state = HtmlScanner::InsideTag;
        return close + 1;
    }

    // Handles the pieces of a tag, which come apart: "<b" or "</b" first, then ">" or "/>",
    // perhaps on a later line.
    qsizetype tag(qsizetype start, qsizetype stop, qsizetype end, int line, int& state) {
        const QStringView text = QStringView(m_text).mid(start, stop - start);
        if (text == u">" || text == u"/>") {
            // "/>" opens nothing, whatever the name, and neither does an element from Empty. The
            // ">" of a handled closing tag finds no pending tag, as closing() has flushed it.
            if (m_pending && text == u">" && !among(Empty, m_pending->name)) {
                m_pending->length = stop - m_pending->start; // the whole tag is marked
                m_open.push_back(*m_pending);
            }
            m_pending.reset();
            return -1;
        }
        // Comments, declarations and the like open no element.
        if (!text.startsWith(u'<') || text.startsWith(u"<!") || text.startsWith(u"<?"))
            return -1;
        // Has to come before the raw text test: a closing tag is what ends script and style.
        if (text.startsWith(u"</")) {
            closing(start, stop, end, line);
            return -1;
        }
        if (inRawText())
            return -1;
        const QString name = nameAt(start + 1, stop);
        // For "x<y" the "<" at 1 becomes "&lt;" and scanning goes on at 2, as plain text. Within
        // svg or math each name is accepted and must be closed like the rest.
        if (!isKnown(name) && !inForeign()) {
            bareLessThan(start, line);
            state = HtmlScanner::Start;
            return start + 1;
        }
        // The tag before may have had no ">"; it must go on the stack before this one takes its
        // place.
        flushPending();
        m_pending = Open{name, start, stop - start, line};
        return -1;
    }

    void closing(qsizetype start, qsizetype stop, qsizetype end, int line) {
        const QString name = nameAt(start + 2, stop);
        // In a script, "</b>" is part of its text; only "</script>" counts.
        if (inRawText() && m_open.back().name != name)
            return;
        // Puts an unfinished tag on the stack first, so that in "<b</b>" the closing tag finds its
        // b.
        flushPending();
        // Searches from the innermost element outwards, so with nested elements of one name the
        // nearest is closed.
        const auto at = std::find_if(m_open.rbegin(), m_open.rend(),
                                     [&name](const Open& o) { return o.name == name; });
        if (at == m_open.rend()) {
            const qsizetype gt = m_text.indexOf(u'>', stop);
            // The scanner's part ends before the ">", so the removal is stretched to it if it is
            // on this line. In "x</b>" the part is 1 to 4, the ">" stands at 4, and four
            // characters go. Without a ">" only "</b" goes.
            const qsizetype tagEnd = gt >= 0 && gt < end ? gt + 1 : stop;
            find(HtmlFault::StrayClosing, start, tagEnd - start, line,
                 QStringLiteral("</%1> closes no element that is open").arg(name),
                 QStringLiteral("remove it"));
            m_edits.push_back({start, tagEnd - start, QString()});
            return;
        }
        QString closers;
        // Elements opened inside the one being closed end with it. "<b><i>x</b>" gets "</i>"
        // inserted at 7, in front of "</b>". The match found above makes sure the loop stops
        // before the stack is empty.
        while (m_open.back().name != name)
            closers += closeTop();
        m_open.pop_back();
        if (!closers.isEmpty())
            m_edits.push_back({start, 0, closers});
    }

    // Closes the innermost open element; what the mended text needs for it.
    QString closeTop() {
        // A copy, since pop_back destroys the entry and its name is still needed.
        const Open open = m_open.back();
        m_open.pop_back();
        // An open li or p simply ends here: no finding and nothing to insert.
        if (!mustClose(open.name))
            return QString();
        find(HtmlFault::LeftOpen, open.start, open.length, open.line,
             QStringLiteral("<%1> is never closed").arg(open.name),
             QStringLiteral("close it with </%1>").arg(open.name));
        return QStringLiteral("</%1>").arg(open.name);
    }

    // A tag whose end the scanner never saw ("<b" before the next tag) counts as opened.
    void flushPending() {
        if (m_pending && !among(Empty, m_pending->name))
            m_open.push_back(*m_pending);
        m_pending.reset();
    }

    const QString& m_text;
    // The open elements, outermost first.
    std::vector<Open> m_open;
    // The opening tag whose ">" has not come yet; it is kept across lines.
    std::optional<Open> m_pending;
};

} // namespace

std::vector<HtmlFinding> HtmlCheck::findings(const QString& text) {
    Checker checker(text);
    checker.run();
    // A member of a local object is not moved by itself on return; without std::move the list
    // would be copied.
    return std::move(checker.m_findings);
}

// Runs the same check as findings(), so it mends what that reports. A text without edits comes
// back unchanged.
QString HtmlCheck::fixed(const QString& text) {
    Checker checker(text);
    checker.run();
    std::vector<Edit> edits = std::move(checker.m_edits);
    // From the back to the front, so positions still to come stay right. In "a & b <c" the edits
    // are at 6 and 2; doing 2 first would add four characters and move the "<" to 10.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.at > b.at; });
    QString mended = text;
    for (const Edit& e : edits)
        mended.replace(e.at, e.removed, e.inserted);
    return mended;
}

QString HtmlCheck::listed(const std::vector<HtmlFinding>& findings, int shown) {
    QStringList lines;
    for (const HtmlFinding& f : findings) {
        // Reached only if there are more findings than shown: five with shown at 2 give two lines
        // and "... and 3 more.", while exactly two give no such line.
        if (lines.size() == shown) {
            lines << QStringLiteral("... and %1 more.").arg(findings.size() - shown);
            break;
        }
        // what and fix go in with one arg call, so a "%1" inside what is not taken for the place
        // of fix.
        lines << QStringLiteral("Line %1: %2 - %3.").arg(f.line).arg(f.what, f.fix);
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace inkwick
