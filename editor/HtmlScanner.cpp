// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/HtmlScanner.h"

#include <algorithm>
#include <array>

namespace inkwick {

namespace {

// The state number: what is open in its low four bits, what the tag being read does to the
// quiet elements (code, pre) or opens (script, style) in the next three, and how deep inside
// quiet elements the text is in the three above them.
enum Mode : int {
    // Text is 0, so plain text outside quiet elements has the state number 0.
    Text,
    Comment,
    InTag,
    // A line may end between "=" and its value; this mode carries that over, so the value can
    // start on the next line.
    AfterEquals,
    ValueDouble,
    ValueSingle,
    CData,
    InScript, // the content of <script>, up to "</script"
    InStyle,  // the content of <style>, up to "</style"
};
// The effect is known once the tag's name is read but applies only at its ">", which may be lines
// later, so it travels in the state. The five values need three bits.
enum Effect : int { NoEffect, OpensQuiet, ClosesQuiet, OpensScript, OpensStyle };
// Serves both as the cap in closeTag and as the bit mask in State::of, so it has to stay one less
// than a power of two.
constexpr int MaxDepth = 7;
// The header publishes this mode under a name of its own; putting a mode before InTag stops the
// build here instead of shifting the meaning of stored states.
static_assert(HtmlScanner::InsideTag == InTag);

// What one line hands to the next, packed into a block's state. A line ending inside "<pre" gives
// mode 2 and effect 1, so 2 + 16 = 18; once the ">" is read, depth 1 gives 128.
struct State {
    int mode = Text;
    int effect = NoEffect;
    int depth = 0;

    static State of(int number) {
        // Qt reports -1 for a block without a state, and the highlighter sets -2 to force a
        // recolouring; both start as plain text.
        if (number < 0)
            return {};
        return {number & 0xF, (number >> 4) & 0x7, (number >> 7) & MaxDepth};
    }
    int number() const { return mode | (effect << 4) | (depth << 7); }
};

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

bool isSpace(QChar c) {
    return c.isSpace();
}

// "<" that opens a tag, an end tag, a declaration or a processing instruction; any other "<"
// is text ("a < b", "<3").
bool opensTag(QStringView line, qsizetype i) {
    // Lines are scanned separately, so a "<" at the end of a line counts as text whatever the next
    // line starts with.
    if (i + 1 >= line.size())
        return false;
    const QChar next = line.at(i + 1);
    if (next.isLetter() || next == u'!' || next == u'?')
        return true;
    return next == u'/' && i + 2 < line.size() && line.at(i + 2).isLetter();
}

// Quiet elements yield no words for the spelling check. Only their depth is kept, not which one
// was opened: a code inside a pre counts two, and either closing tag takes one off.
bool isQuiet(QStringView name) {
    for (const char* quiet : {"code", "pre"}) {
        if (name.compare(QLatin1String(quiet), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The effect of a start or end tag of this name on what follows it.
Effect effectOf(QStringView name, bool closing) {
    if (isQuiet(name))
        return closing ? ClosesQuiet : OpensQuiet;
    // The end tags of script and style close what their content ran to; they end no depth.
    if (closing)
        return NoEffect;
    if (name.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0)
        return OpensScript;
    if (name.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0)
        return OpensStyle;
    return NoEffect;
}

// The Latin-1 letters by their entity names, from U+00C0 on; empty where the character is
// no letter (× and ÷).
constexpr std::array<const char*, 64> Latin1Letters = {
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig", "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc", "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",  "",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN", "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig", "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc", "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",  "",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn", "yuml"};

bool isApostrophe(char32_t c) {
    return c == u'\'' || c == 0x2019;
}

// The letter or apostrophe a reference stands for, or 0 when it stands for something else
// (a space, a sign) or for a name this table does not know.
char32_t letterOf(QStringView reference) {
    // reference is "&...;"
    const QStringView body = reference.mid(1, reference.size() - 2);
    char32_t code = 0;
    if (body.startsWith(u'#')) {
        bool ok = false;
        const bool hex = body.size() > 1 && (body.at(1) == u'x' || body.at(1) == u'X');
        // "&#233;" is read from "233" in base 10, "&#x41;" from "41" in base 16 as 65. A number
        // too large for uint clears ok.
        const uint value = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok || value > 0x10FFFF)
            return 0;
        code = value;
    } else {
        // The place in the table gives the character, so entries can't be moved or dropped. The
        // comparison minds case: "Eacute" at 9 gives U+00C9, "eacute" at 41 gives U+00E9.
        for (std::size_t i = 0; i < Latin1Letters.size(); ++i) {
            if (*Latin1Letters[i] && body == QLatin1String(Latin1Letters[i]))
                code = 0xC0 + static_cast<char32_t>(i);
        }
        static constexpr std::pair<const char*, char32_t> more[] = {
            {"OElig", 0x152}, {"oelig", 0x153}, {"Scaron", 0x160}, {"scaron", 0x161},
            {"Yuml", 0x178},  {"apos", 0x27},   {"rsquo", 0x2019}};
        for (const auto& [name, value] : more) {
            if (body == QLatin1String(name))
                code = value;
        }
    }
    // A name found in neither table leaves code at 0, which is no letter; "&#160;" is a known
    // number but a space, so it gives 0 too.
    return QChar::isLetter(code) || isApostrophe(code) ? code : 0;
}

// The length of the character reference at i ("&amp;", "&#233;", "&#x41;"), or 0.
qsizetype referenceAt(QStringView line, qsizetype i) {
    // Only the form is checked, not whether the name exists, and the semicolon is required:
    // "&foo;" is a reference of length 5, "&amp" without its semicolon is none.
    qsizetype j = i + 1;
    const qsizetype size = line.size();
    if (j < size && line.at(j) == u'#') {
        ++j;
        const bool hex = j < size && (line.at(j) == u'x' || line.at(j) == u'X');
        if (hex)
            ++j;
        const qsizetype digits = j;
        const auto isDigit = [hex](char16_t c) {
            return (c >= u'0' && c <= u'9') ||
                   (hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
        };
        while (j < size && isDigit(line.at(j).unicode()))
            ++j;
        // "&#;" and "&#x;" have no digits and stay text.
        if (j == digits)
            return 0;
    } else {
        // isLetter also accepts accented and non-Latin letters, hence the limit to ASCII here and
        // in the loop.
        if (j >= size || !line.at(j).isLetter() || line.at(j).unicode() >= 128)
            return 0;
        while (j < size && line.at(j).isLetterOrNumber() && line.at(j).unicode() < 128)
            ++j;
    }
    return j < size && line.at(j) == u';' ? j + 1 - i : 0;
}

// A token that is an address, a path or a file name rather than words: "http://x",
// "www.example.org", "mailto:a", "me@example.org", "index.php", "and/or".
bool isAddressLike(QStringView token) {
    if (token.contains(u"://") || token.startsWith(u"www.", Qt::CaseInsensitive) ||
        token.startsWith(u"mailto:", Qt::CaseInsensitive) || token.contains(u'@'))
        return true;
    // The sign must stand between two letters or digits, so the first and last characters are left
    // out: "end." stays a word, "index.php" does not.
    for (qsizetype i = 1; i + 1 < token.size(); ++i) {
        const QChar c = token.at(i);
        if ((c == u'.' || c == u'/' || c == u'\\' || c == u'_') &&
            token.at(i - 1).isLetterOrNumber() && token.at(i + 1).isLetterOrNumber())
            return true;
    }
    return false;
}

// Reads one line, once. Each reader takes the index it starts at and returns where to go on, and
// m_state.mode picks the next reader. A null spans or words means that kind of result is not
// collected; the modes are followed all the same.
class LineScanner {
public:
    LineScanner(QStringView line, State state, std::vector<HtmlSpan>* spans,
                std::vector<HtmlWord>* words)
        : m_line(line), m_state(state), m_spans(spans), m_words(words) {}

    int run() {
        qsizetype i = 0;
        const qsizetype size = m_line.size();
        // A reader may return the index it was given only if it also changes the mode to Text,
        // where text() then consumes the "<" found there. Without that rule this loop would not
        // end.
        while (i < size) {
            switch (m_state.mode) {
            case Comment:
                i = comment(i);
                break;
            case CData:
                i = cdata(i);
                break;
            case InScript:
            case InStyle:
                i = rawText(i);
                break;
            case InTag:
            case AfterEquals:
                i = inTag(i);
                break;
            case ValueDouble:
            case ValueSingle:
                // The line begins inside the value, so there is no opening quote to skip and the
                // search starts at i itself.
                i = quoted(i, i);
                break;
            default:
                i = text(i);
                break;
            }
        }
        // A word reaching the end of the line is still open here. An empty line skips the loop and
        // passes its state on unchanged.
        endWord();
        return m_state.number();
    }

private:
    void span(qsizetype start, qsizetype end, HtmlPart part) {
        if (m_spans && end > start)
            m_spans->push_back({static_cast<int>(start), static_cast<int>(end - start), part});
    }

    qsizetype comment(qsizetype i) {
        const qsizetype end = m_line.indexOf(u"-->", i);
        if (end < 0) {
            span(i, m_line.size(), HtmlPart::Comment);
            return m_line.size();
        }
        span(i, end + 3, HtmlPart::Comment);
        m_state.mode = Text;
        return end + 3;
    }

    qsizetype cdata(qsizetype i) {
        const qsizetype end = m_line.indexOf(u"]]>", i);
        if (end < 0) {
            span(i, m_line.size(), HtmlPart::CData);
            return m_line.size();
        }
        span(i, end + 3, HtmlPart::CData);
        m_state.mode = Text;
        return end + 3;
    }

    // The content of a script or style element, up to its end tag, which is read as a tag.
    qsizetype rawText(qsizetype i) {
        // The mode decides which end tag counts, so "</style" inside a script is still content.
        const QLatin1StringView endTag =
            m_state.mode == InScript ? QLatin1StringView("</script") : QLatin1StringView("</style");
        qsizetype end = i;
        for (;; ++end) {
            end = m_line.indexOf(endTag, end, Qt::CaseInsensitive);
            if (end < 0)
                break;
            // "</scripts" is no end tag of a script.
            const qsizetype after = end + endTag.size();
            // After a rejected match the search goes on one character later. A "</script" at the
            // very end of the line is accepted as the end tag.
            if (after >= m_line.size() || !isNameChar(m_line.at(after)))
                break;
        }
        if (end < 0) {
            span(i, m_line.size(), HtmlPart::Script);
            return m_line.size();
        }
        span(i, end, HtmlPart::Script);
        // The end tag is not consumed: in Text mode the next round reads it like other tags, and
        // effectOf gives it no effect.
        m_state.mode = Text;
        return end;
    }

    // From the opening quote (or the start of a line inside a value) to the closing one.
    qsizetype quoted(qsizetype from, qsizetype searchFrom) {
        // The other kind of quote is an ordinary character of the value. For a line ending in
        // title="x the span covers the quote and the x, and state 4 carries the open value to the
        // next line.
        const QChar quote = m_state.mode == ValueDouble ? u'"' : u'\'';
        const qsizetype end = m_line.indexOf(quote, searchFrom);
        if (end < 0) {
            span(from, m_line.size(), HtmlPart::AttributeValue);
            return m_line.size();
        }
        span(from, end + 1, HtmlPart::AttributeValue);
        m_state.mode = InTag;
        return end + 1;
    }

    // Applies the effect stored when the tag's name was read. Depth stays within 0 to 7: a stray
    // closing tag leaves it at 0, and an eighth nested level is not counted, so seven closing tags
    // then bring it back to 0.
    void closeTag() {
        m_state.mode = Text;
        if (m_state.effect == OpensQuiet)
            m_state.depth = std::min(m_state.depth + 1, MaxDepth);
        else if (m_state.effect == ClosesQuiet)
            m_state.depth = std::max(m_state.depth - 1, 0);
        else if (m_state.effect == OpensScript)
            m_state.mode = InScript;
        else if (m_state.effect == OpensStyle)
            m_state.mode = InStyle;
        // Text carries no effect; a leftover one would change the state number and make the lines
        // below look changed.
        m_state.effect = NoEffect;
    }

    // The order of the tests matters: the tag's end, a new tag and quotes are tried before an
    // unquoted value, and that before "=" and "/", which may be part of such a value.
    qsizetype inTag(qsizetype i) {
        const QChar c = m_line.at(i);
        // Whitespace keeps the mode, so in href = "x" the value is still expected after the space.
        if (isSpace(c))
            return i + 1;
        if (c == u'>') {
            span(i, i + 1, HtmlPart::Tag);
            closeTag();
            return i + 1;
        }
        if (c == u'/' && i + 1 < m_line.size() && m_line.at(i + 1) == u'>') {
            span(i, i + 2, HtmlPart::Tag);
            m_state.effect = NoEffect; // <pre/> and <script/> hold nothing
            closeTag();
            return i + 2;
        }
        if (c == u'<' && opensTag(m_line, i)) {
            // A tag left open: the next one starts here.
            m_state.effect = NoEffect;
            // With the mode back at Text and the index unmoved, text() reads this same "<" as a
            // new tag, so a half-typed tag does not swallow the one behind it.
            m_state.mode = Text;
            return i;
        }
        if (c == u'"' || c == u'\'') {
            m_state.mode = c == u'"' ? ValueDouble : ValueSingle;
            return quoted(i, i + 1);
        }
        // An unquoted value runs to whitespace or ">", so /a?b=c is one value with its slash and
        // equals sign.
        if (m_state.mode == AfterEquals) {
            qsizetype end = i;
            while (end < m_line.size() && !isSpace(m_line.at(end)) && m_line.at(end) != u'>')
                ++end;
            span(i, end, HtmlPart::AttributeValue);
            m_state.mode = InTag;
            return end;
        }
        if (c == u'=') {
            span(i, i + 1, HtmlPart::Tag);
            m_state.mode = AfterEquals;
            return i + 1;
        }
        if (c == u'/') {
            span(i, i + 1, HtmlPart::Tag);
            return i + 1;
        }
        // The tests above have ruled out each character that stops this loop, so the name has at
        // least one character and the scan moves on.
        qsizetype end = i;
        while (end < m_line.size()) {
            const QChar n = m_line.at(end);
            if (isSpace(n) || n == u'=' || n == u'>' || n == u'"' || n == u'\'' || n == u'/' ||
                (n == u'<' && opensTag(m_line, end)))
                break;
            ++end;
        }
        span(i, end, HtmlPart::AttributeName);
        return end;
    }

    qsizetype text(qsizetype i) {
        const QChar c = m_line.at(i);
        if (c == u'<' && opensTag(m_line, i)) {
            // A tag splits words: "bo<b>ld</b>" gives "bo" and "ld".
            endWord();
            // Comments and CDATA sections also start with "<!", so they have to be recognised
            // before the general tag reading below.
            if (m_line.mid(i, 4) == u"<!--") {
                span(i, i + 4, HtmlPart::Comment);
                m_state.mode = Comment;
                // The search for the end starts behind the opener, so the dashes of "<!-->" do not
                // close the comment they open.
                return i + 4;
            }
            if (m_line.mid(i, 9) == u"<![CDATA[") {
                m_state.mode = CData;
                // Called from the opener, so that one span covers it together with the content.
                return cdata(i);
            }
            qsizetype end = i + 1;
            const bool closing = m_line.at(end) == u'/';
            if (closing || m_line.at(end) == u'!' || m_line.at(end) == u'?')
                ++end;
            const qsizetype nameStart = end;
            while (end < m_line.size() && isNameChar(m_line.at(end)))
                ++end;
            span(i, end, HtmlPart::Tag);
            m_state.mode = InTag;
            // Only noted here; closeTag applies it at the ">". Declarations and processing
            // instructions change nothing for the text after them.
            m_state.effect = m_line.at(i + 1) == u'!' || m_line.at(i + 1) == u'?'
                                 ? NoEffect
                                 : effectOf(m_line.mid(nameStart, end - nameStart), closing);
            return end;
        }
        if (c == u'&') {
            const qsizetype length = referenceAt(m_line, i);
            if (length > 0) {
                span(i, i + length, HtmlPart::Reference);
                const char32_t letter = letterOf(m_line.mid(i, length));
                const bool letterFollows =
                    i + length < m_line.size() && m_line.at(i + length).isLetter();
                // A reference that is no letter, such as "&nbsp;", separates words just as the
                // character itself would.
                if (!m_words || m_state.depth > 0 || letter == 0) {
                    endWord();
                } else if (isApostrophe(letter)) {
                    // don&rsquo;t
                    if (m_wordStart >= 0 && letterFollows)
                        m_word += u'\'';
                    else
                        endWord();
                } else {
                    if (m_wordStart < 0)
                        startWord(i);
                    // The word holds the decoded letter while its position stays in the source:
                    // "caf&eacute;" gives "café" with start 0 and length 11, so the underline
                    // covers the whole reference.
                    m_word += QString::fromUcs4(&letter, 1);
                    m_end = i + length;
                }
                return i + length;
            }
        }
        if (m_state.depth == 0 && m_words) {
            // Combining marks count as part of the word, so a letter written with a separate
            // accent does not break it.
            if (c.isLetter() || c.isMark()) {
                if (m_wordStart < 0)
                    startWord(i);
                m_word += c;
                m_end = i + 1;
                return i + 1;
            }
            // An apostrophe belongs to a word only between letters: "don't" is one word, while the
            // quotes around 'tis' are left out. Both forms are stored as "'", so the dictionary
            // sees one spelling. m_end waits for the next letter.
            if (isApostrophe(c.unicode()) && m_wordStart >= 0 && i + 1 < m_line.size() &&
                m_line.at(i + 1).isLetter()) {
                m_word += u'\'';
                return i + 1;
            }
        }
        // Whatever is left ends the word, spaces, digits and hyphens included: "well-known" is
        // checked as "well" and "known".
        endWord();
        return i + 1;
    }

    void startWord(qsizetype i) {
        m_wordStart = i;
        m_word.clear();
        if (i >= m_tokenEnd) {
            // The whitespace-delimited token around the word decides whether it is an address.
            qsizetype start = i;
            // Stopping behind a ">" here and before a tag below keeps markup out of the token, so
            // the slash of a closing tag can't make a word look like a path.
            while (start > 0 && !isSpace(m_line.at(start - 1)) && m_line.at(start - 1) != u'>')
                --start;
            qsizetype end = i;
            while (end < m_line.size() && !isSpace(m_line.at(end)) &&
                   !(m_line.at(end) == u'<' && opensTag(m_line, end)))
                ++end;
            m_tokenEnd = end;
            m_tokenIsAddress = isAddressLike(m_line.mid(start, end - start));
        }
    }

    void endWord() {
        if (m_wordStart < 0)
            return;
        const qsizetype start = m_wordStart;
        // Cleared before the tests below, so a rejected word is closed too and a second call does
        // nothing.
        m_wordStart = -1;
        if (!m_words || m_tokenIsAddress)
            return;
        const qsizetype end = m_end;
        const auto digitLike = [](QChar c) { return c.isDigit() || c == u'_'; };
        // Letters touching a digit or underscore are part of a code or number: "mp3" and "3rd" are
        // not reported as words.
        if ((start > 0 && digitLike(m_line.at(start - 1))) ||
            (end < m_line.size() && digitLike(m_line.at(end))))
            return;
        int letters = 0;
        bool lower = false;
        for (const QChar c : std::as_const(m_word)) {
            if (c.isLetter()) {
                ++letters;
                // Letters of scripts without case are not upper case, so their words pass; only
                // words wholly in capitals, such as "HTML", are dropped, along with single
                // letters.
                lower = lower || !c.isUpper();
            }
        }
        if (letters < 2 || !lower)
            return;
        // Start and length count from the beginning of the line; misspeltWordAt adds the block's
        // position.
        m_words->push_back({static_cast<int>(start), static_cast<int>(end - start), m_word});
    }

    QStringView m_line;
    State m_state;
    std::vector<HtmlSpan>* m_spans;
    std::vector<HtmlWord>* m_words;
    // -1 means no word is open; m_word and m_end have a meaning only while one is.
    qsizetype m_wordStart = -1;
    qsizetype m_end = 0; // behind the last character of the open word
    QString m_word;
    // Starts at 0, so the first word of the line has its token measured.
    qsizetype m_tokenEnd = 0;
    bool m_tokenIsAddress = false;
};

} // namespace

// Keeps nothing between calls: the number returned for one line has to be passed in as the state
// of the next.
int HtmlScanner::scanLine(QStringView line, int state, std::vector<HtmlSpan>* spans,
                          std::vector<HtmlWord>* words) {
    return LineScanner(line, State::of(state), spans, words).run();
}

} // namespace inkwick
