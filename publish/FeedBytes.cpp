// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/FeedBytes.h"

#include "core/PageText.h"

#include <QChar>

#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace inkwick::feedbytes {

namespace {

const QByteArrayView itemHead = "  <item>\r\n    <title>";
const QByteArrayView titleToLink = "</title>\r\n    <link>";
const QByteArrayView linkToDescription = "</link>\r\n    <description>";
const QByteArrayView descriptionToGuid = "</description>\r\n    <guid isPermaLink=\"false\">";
const QByteArrayView guidEnd = "</guid>\r\n";
const QByteArrayView pubDateHead = "    <pubDate>";
const QByteArrayView pubDateEnd = "</pubDate>\r\n";
const QByteArrayView itemEnd = "  </item>\r\n";
const QByteArrayView encodedHead = "    <content:encoded>";
const QByteArrayView encodedEnd = "</content:encoded>\r\n";

QByteArrayView textOf(QByteArrayView xml, const Span& span) {
    return xml.sliced(span.from, span.to - span.from);
}

bool isSpaceByte(char c) {
    return QChar(QLatin1Char(c)).isSpace();
}

// GetXML on bytes: the same search, the same end, offsets counted from 0 (cur is pos - 1).
struct Tag {
    QByteArrayView open;  // "<title"
    QByteArrayView close; // "</title>"
};
const Tag titleTag{"<title", "</title>"};
const Tag linkTag{"<link", "</link>"};
const Tag descriptionTag{"<description", "</description>"};
const Tag guidTag{"<guid", "</guid>"};
const Tag pubDateTag{"<pubDate", "</pubDate>"};

std::optional<Span> element(QByteArrayView xml, const Tag& tag, qsizetype& cur,
                            qsizetype firstItem) {
    if (firstItem >= 0 && cur < firstItem)
        cur = firstItem;
    const QByteArrayView open = tag.open;
    qsizetype from = qMax<qsizetype>(cur, 0);
    qsizetype contentStart = -1;
    while (contentStart < 0) {
        const qsizetype a = findBytes(xml, open, from);
        if (a < 0)
            return std::nullopt;
        const qsizetype after = a + open.size();
        if (after < xml.size()) {
            const char next = xml.at(after);
            if (next == '>') {
                contentStart = after + 1;
            } else if (isSpaceByte(next)) {
                const qsizetype close = findBytes(xml, ">", after);
                if (close < 0)
                    return std::nullopt;
                contentStart = close + 1;
            }
        }
        from = after;
    }
    // Only whether a section opens before the closing tag matters, so the search for one
    // stops there. A section that opens right where the search starts (a description's
    // text) comes first whatever follows it: the closing tag is looked for after it.
    const QByteArrayView close = tag.close;
    const QByteArrayView cdataOpen = "<![CDATA[";
    qsizetype b = -1;
    for (qsizetype search = contentStart;;) {
        qsizetype cdata = search;
        if (!xml.sliced(search).startsWith(cdataOpen)) {
            b = findBytes(xml, close, search);
            if (b < 0)
                return std::nullopt;
            cdata = findBytes(xml.first(b), cdataOpen, search);
            if (cdata < 0)
                break;
        }
        const qsizetype cdataEnd = findBytes(xml, "]]>", cdata + cdataOpen.size());
        if (cdataEnd < 0)
            return std::nullopt;
        search = cdataEnd + 3;
    }
    cur = b;
    return Span{contentStart, b};
}

int digitOf(char c, bool hex) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether the "&#" at amp starts a numeric character reference to a code point XML has no
// character for.
bool forbiddenReferenceAt(const char* p, qsizetype n, qsizetype amp) {
    qsizetype j = amp + 2;
    const bool hex = j < n && (p[j] == 'x' || p[j] == 'X');
    if (hex)
        ++j;
    const qsizetype digits = j;
    char32_t code = 0;
    for (int digit; j < n && (digit = digitOf(p[j], hex)) >= 0; ++j)
        code = qMin<char32_t>(code * (hex ? 16 : 10) + char32_t(digit), 0x110000);
    if (j == digits || j >= n || p[j] != ';')
        return false;
    return (code < 0x20 && code != '\t' && code != '\n' && code != '\r') ||
           (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF ||
           code > 0x10FFFF;
}

// Whether the "%" at percent is one of the hidden text's escapes.
bool escapeAt(const char* p, qsizetype n, qsizetype percent) {
    return percent + 2 < n && p[percent + 1] == '2' &&
           (p[percent + 2] == '5' || p[percent + 2] == 'D');
}

#if defined(__x86_64__) && defined(__GNUC__)
#define INKWICK_READS_BACK_AVX2
// The rounds of readsBackAsItStands thirty-two bytes at a time, on processors that have it.
// False as soon as a round finds what the reading would change; i moves on to the first byte
// not looked at.
__attribute__((target("avx2"))) bool readsBackAvx2(const char* p, qsizetype n, bool inComment,
                                                   qsizetype& i) {
    const __m256i highestControl = _mm256_set1_epi8(0x1F);
    const __m256i tab = _mm256_set1_epi8('\t');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i minus = _mm256_set1_epi8('-');
    const __m256i amp = _mm256_set1_epi8('&');
    const __m256i hash = _mm256_set1_epi8('#');
    const __m256i percent = _mm256_set1_epi8('%');
    const __m256i commented = _mm256_set1_epi8(inComment ? char(0xFF) : 0);
    bool fine = true;
    for (; fine && i + 33 <= n; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i control = _mm256_cmpeq_epi8(_mm256_min_epu8(x, highestControl), x);
        const __m256i allowed =
            _mm256_or_si256(_mm256_cmpeq_epi8(x, tab),
                            _mm256_or_si256(_mm256_cmpeq_epi8(x, lf), _mm256_cmpeq_epi8(x, cr)));
        const __m256i dash = _mm256_and_si256(_mm256_cmpeq_epi8(x, minus), commented);
        if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_andnot_si256(allowed, control), dash)) !=
            0) {
            fine = false;
            break;
        }
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 1));
        for (quint32 refs = quint32(_mm256_movemask_epi8(
                 _mm256_and_si256(_mm256_cmpeq_epi8(x, amp), _mm256_cmpeq_epi8(next, hash))));
             fine && refs != 0; refs &= refs - 1)
            fine = !forbiddenReferenceAt(p, n, i + __builtin_ctz(refs));
        for (quint32 percents = quint32(
                 _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(x, percent), commented)));
             fine && percents != 0; percents &= percents - 1)
            fine = escapeAt(p, n, i + __builtin_ctz(percents));
    }
    _mm256_zeroupper();
    return fine;
}
#endif

// Whether the reading takes the text as it stands: withoutXmlForbidden leaves it as it is (no
// control but tab, LF and CR, no numeric character reference to a code point XML has no
// character for), and, for text inside the comment, hiding what the reading shows gives the
// text back (no bare "-", every "%" an escape).
bool readsBackAsItStands(QByteArrayView text, bool inComment) {
    const char* p = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
#ifdef INKWICK_READS_BACK_AVX2
    // Descriptions are most of the feed, and every item's text is looked at on each Add Entry.
    if (n >= 33 && __builtin_cpu_supports("avx2") && !readsBackAvx2(p, n, inComment, i))
        return false;
#endif
#ifdef __SSE2__
    // Sixteen bytes at a time for what is left.
    const auto bytes = [](char c) { return _mm_set1_epi8(c); };
    const __m128i highestControl = bytes(0x1F);
    const __m128i commented = _mm_set1_epi8(inComment ? char(0xFF) : 0);
    for (; i + 17 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(x, highestControl), x);
        const __m128i allowed = _mm_or_si128(
            _mm_cmpeq_epi8(x, bytes('\t')),
            _mm_or_si128(_mm_cmpeq_epi8(x, bytes('\n')), _mm_cmpeq_epi8(x, bytes('\r'))));
        const __m128i dash = _mm_and_si128(_mm_cmpeq_epi8(x, bytes('-')), commented);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_andnot_si128(allowed, control), dash)) != 0)
            return false;
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        for (unsigned refs = unsigned(_mm_movemask_epi8(
                 _mm_and_si128(_mm_cmpeq_epi8(x, bytes('&')), _mm_cmpeq_epi8(next, bytes('#')))));
             refs != 0; refs &= refs - 1) {
            if (forbiddenReferenceAt(p, n, i + __builtin_ctz(refs)))
                return false;
        }
        for (unsigned percents = unsigned(
                 _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, bytes('%')), commented)));
             percents != 0; percents &= percents - 1) {
            if (!escapeAt(p, n, i + __builtin_ctz(percents)))
                return false;
        }
    }
#endif
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        if (p[i] == '&' && i + 1 < n && p[i + 1] == '#' && forbiddenReferenceAt(p, n, i))
            return false;
        if (inComment && (p[i] == '-' || (p[i] == '%' && !escapeAt(p, n, i))))
            return false;
    }
    return true;
}

// hide() of escaped hidden text, on bytes, appended to out (the feed's new bytes, or a field).
// The runs between escapes go in whole: an item moved into the comment is most of a kilobyte,
// few of its bytes escaped.
template <typename Out> void appendHidden(Out& out, QByteArrayView text) {
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '%' && c != '-')
            continue;
        out += text.sliced(from, i - from);
        out += c == '%' ? QByteArrayView("%25") : QByteArrayView("%2D");
        from = i + 1;
    }
    out += text.sliced(from);
}

} // namespace

QByteArray hidden(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    appendHidden(out, text);
    return out;
}

// unhide() of escaped hidden text, on bytes.
QByteArray shown(QByteArrayView text) {
    if (!text.contains('%'))
        return text.toByteArray();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QByteArrayView rest = text.sliced(i, qMin<qsizetype>(3, text.size() - i));
        if (rest == "%2D") {
            out += '-';
            i += 2;
        } else if (rest == "%25") {
            out += '%';
            i += 2;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

void replaceAll(QByteArray& text, QByteArrayView what, QByteArrayView with) {
    if (!what.isEmpty() && findBytes(text, what) >= 0)
        text.replace(what, with);
}

void appendReplaced(Splice& out, QByteArrayView text, QByteArrayView what, QByteArrayView with,
                    bool hide) {
    const auto put = [&](QByteArrayView part) {
        if (hide)
            appendHidden(out, part);
        else
            out += part;
    };
    qsizetype from = 0;
    if (!what.isEmpty()) {
        for (qsizetype at; (at = findBytes(text, what, from)) >= 0; from = at + what.size()) {
            put(text.sliced(from, at - from));
            put(with);
        }
    }
    put(text.sliced(from));
}

void appendItem(Splice& out, const Fields& item) {
    out += itemHead;
    out += item.title;
    out += titleToLink;
    out += item.link;
    out += linkToDescription;
    out += item.description;
    out += descriptionToGuid;
    out += item.guid;
    out += guidEnd;
    if (!item.pubDate.isEmpty()) {
        out += pubDateHead;
        out += item.pubDate;
        out += pubDateEnd;
    }
    if (!item.encoded.isEmpty()) {
        out += encodedHead;
        out += item.encoded;
        out += encodedEnd;
    }
    out += itemEnd;
}

namespace {

bool at(QByteArrayView xml, qsizetype pos, QByteArrayView what) {
    return pos >= 0 && pos + what.size() <= xml.size() &&
           std::memcmp(xml.data() + pos, what.data(), size_t(what.size())) == 0;
}

// Where the item's lines stand, when they are exactly what appendItem writes for its fields.
void findLines(QByteArrayView xml, qsizetype itemStart, OldItem& item) {
    const qsizetype start = item.title.from - itemHead.size();
    if (start != itemStart - 2 || !at(xml, start, itemHead) ||
        item.link.from != item.title.to + titleToLink.size() ||
        !at(xml, item.title.to, titleToLink) ||
        item.description.from != item.link.to + linkToDescription.size() ||
        !at(xml, item.link.to, linkToDescription) ||
        item.guid.from != item.description.to + descriptionToGuid.size() ||
        !at(xml, item.description.to, descriptionToGuid) || !at(xml, item.guid.to, guidEnd))
        return;
    qsizetype pos = item.guid.to + guidEnd.size();
    if (item.pubDate.present() && item.pubDate.to > item.pubDate.from) {
        if (item.pubDate.from != pos + pubDateHead.size() || !at(xml, pos, pubDateHead) ||
            !at(xml, item.pubDate.to, pubDateEnd))
            return;
        pos = item.pubDate.to + pubDateEnd.size();
    }
    // The whole entry's line: its own end tag and the item's, which the writer keeps out of
    // the entry's text, close it.
    if (at(xml, pos, encodedHead)) {
        const qsizetype from = pos + encodedHead.size();
        const qsizetype to = findBytes(xml, "</content:encoded>\r\n  </item>\r\n", from);
        if (to < 0 || !at(xml, from, "<![CDATA["))
            return;
        item.encoded = {from, to};
        pos = to + encodedEnd.size();
    }
    if (!at(xml, pos, itemEnd))
        return;
    item.start = start;
    item.end = pos + itemEnd.size();
}

// Where the first "<" from `from` on stands, or -1.
qsizetype nextTag(QByteArrayView xml, qsizetype from) {
    const void* tag = std::memchr(xml.data() + from, '<', size_t(xml.size() - from));
    return tag ? static_cast<const char*>(tag) - xml.data() : -1;
}

// The title, link, description and guid of an item laid out as appendItem lays them out, read
// off in place: each text runs to the first "<" after it and the next line's tag stands right
// there (the description is one section, its end the first "]]>"). element() finds the same
// spans and leaves cur at the same place for such an item: no "<title" stands between where
// its search starts and the item, each search then finds the tag of the next line, and no
// text holds a "<" that would end it sooner or open a section. False leaves the item to it.
bool laidOut(QByteArrayView xml, qsizetype itemStart, qsizetype from, OldItem& item,
             qsizetype& cur) {
    const QByteArrayView opening = itemHead.sliced(2); // "<item>" and the title's tag
    if (!at(xml, itemStart, opening) || findBytes(xml.first(itemStart), "<title", from) >= 0)
        return false;
    const auto upToTag = [&](qsizetype start, QByteArrayView next, Span& span) -> qsizetype {
        const qsizetype end = nextTag(xml, start);
        if (end < 0 || !at(xml, end, next))
            return -1;
        span = {start, end};
        return end + next.size();
    };
    const qsizetype link = upToTag(itemStart + opening.size(), titleToLink, item.title);
    const qsizetype description = link < 0 ? -1 : upToTag(link, linkToDescription, item.link);
    if (description < 0 || !at(xml, description, "<![CDATA["))
        return false;
    const qsizetype sectionEnd = findBytes(xml, "]]>", description + 9);
    if (sectionEnd < 0 || !at(xml, sectionEnd + 3, descriptionToGuid))
        return false;
    item.description = {description, sectionEnd + 3};
    const qsizetype guid = sectionEnd + 3 + descriptionToGuid.size();
    if (upToTag(guid, guidEnd, item.guid) < 0)
        return false;
    cur = item.guid.to;
    return true;
}

// The date of an item laid out as appendItem writes it, on the line after the guid's (which
// ends at guidClose) and right before the item's end. The searches find the same: no "<"
// stands in it, and nothing stands between it and the end.
bool laidOutDate(QByteArrayView xml, qsizetype guidClose, Span& date) {
    const qsizetype from = guidClose + guidEnd.size() + pubDateHead.size();
    if (!at(xml, guidClose, guidEnd) || !at(xml, guidClose + guidEnd.size(), pubDateHead))
        return false;
    const qsizetype to = nextTag(xml, from);
    if (to < 0 || !at(xml, to, pubDateEnd) || !at(xml, to + pubDateEnd.size(), itemEnd))
        return false;
    date = {from, to};
    return true;
}

// Whether a text the searches found holds markup other than sections. Text this program
// writes holds none; in other text the search may have stopped at a closing tag inside an
// element of the same name, a comment or an instruction, and the long way sees to that.
bool markupBesideSections(QByteArrayView text) {
    for (qsizetype at = text.indexOf('<'); at >= 0; at = text.indexOf('<', at)) {
        if (!text.sliced(at).startsWith("<![CDATA["))
            return true;
        const qsizetype end = findBytes(text, "]]>", at + 9);
        if (end < 0)
            return true;
        at = end + 3;
    }
    return false;
}

// The old feed's items as the reading takes them, or nothing when the reading would change
// one (or fail on it: the long way then says why).
} // namespace

std::optional<QList<OldItem>> readItems(QByteArrayView xml, int keepOld) {
    QList<OldItem> items;
    items.reserve(keepOld);
    const qsizetype firstItem = findBytes(xml, "<item>");
    qsizetype cur = 0;
    bool inComment = false;
    for (;;) {
        if (items.size() >= keepOld)
            break;
        const qsizetype itemStart = findBytes(xml, "<item>", cur);
        if (itemStart < 0)
            break;
        const QByteArrayView gap = xml.sliced(cur, itemStart - cur);
        if (const qsizetype opening = findBytes(gap, "<!--"); opening >= 0) {
            if (!gap.sliced(opening).startsWith(
                    QByteArrayView(hiddenOpening.data(), hiddenOpening.size())))
                return std::nullopt; // a comment of an earlier version
            inComment = true;
        }
        if (findBytes(gap, "-->") >= 0)
            inComment = false;
        OldItem item;
        item.inComment = inComment;
        // Nearly every item stands as this program wrote it; only others need the searches.
        const qsizetype from = firstItem >= 0 ? qMax(cur, firstItem) : cur;
        if (!laidOut(xml, itemStart, from, item, cur)) {
            item = OldItem{};
            item.inComment = inComment;
            for (auto [tag, span] : {std::pair<const Tag*, Span*>{&titleTag, &item.title},
                                     {&linkTag, &item.link},
                                     {&descriptionTag, &item.description},
                                     {&guidTag, &item.guid}}) {
                const std::optional<Span> found = element(xml, *tag, cur, firstItem);
                if (!found || markupBesideSections(textOf(xml, *found)))
                    return std::nullopt;
                *span = *found;
            }
        }
        if (!laidOutDate(xml, cur, item.pubDate)) {
            const qsizetype end = findBytes(xml, "</item>", cur);
            const qsizetype date = findBytes(xml, "<pubDate>", cur);
            if (date >= 0 && (end < 0 || date < end)) {
                qsizetype dateCur = cur;
                const std::optional<Span> found = element(xml, pubDateTag, dateCur, firstItem);
                if (found && (end < 0 || dateCur < end)) {
                    if (markupBesideSections(textOf(xml, *found)))
                        return std::nullopt;
                    item.pubDate = *found;
                }
            }
        }
        for (const Span* span :
             {&item.title, &item.link, &item.description, &item.guid, &item.pubDate}) {
            if (!span->present())
                continue;
            if (!readsBackAsItStands(textOf(xml, *span), inComment))
                return std::nullopt;
        }
        findLines(xml, itemStart, item);
        items.append(item);
    }
    return items;
}

} // namespace inkwick::feedbytes
