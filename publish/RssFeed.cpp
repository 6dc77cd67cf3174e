// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/RssFeed.h"

#include "core/FileBytes.h"
#include "core/FileError.h"
#include "core/PageText.h"
#include "core/TextFile.h"
#include "publish/FrontPage.h"

#include <QByteArrayView>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>

#include <cstring>
#include <functional>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace inkwick {

namespace {

const QLatin1String crlf("\r\n");

struct Item {
    QString title;
    QString link;
    QString description;
    QString guid;
    QString pubDate; // empty for items written before feeds carried dates
};

// A failure while the feed is built, with what the message box shows.
struct FeedFailure {
    QString description;
    int number;
};

void replaceAll(QString& text, const QString& what, const QString& with) {
    if (!what.isEmpty())
        text.replace(what, with);
}

// The first seven characters of a guid are the item's month, "YYYY_MM".
QString monthOf(const QString& guid) {
    return guid.left(7);
}

// The blog's address is typed as it stands in a browser; in the feed it is XML text, where
// "&" (a query string) and angle brackets must be escaped or the feed cannot be read.
QString xmlText(QString text) {
    replaceAll(text, QStringLiteral("&"), QStringLiteral("&amp;"));
    replaceAll(text, QStringLiteral("<"), QStringLiteral("&lt;"));
    replaceAll(text, QStringLiteral(">"), QStringLiteral("&gt;"));
    return text;
}

// The feed title is HTML text made from what was typed; XML knows no "&nbsp;", which runs of
// spaces become, so it is written as the number of the same character.
QString feedTitle(QString html) {
    replaceAll(html, QStringLiteral("&nbsp;"), QStringLiteral("&#160;"));
    return html;
}

// Hidden items stand inside an XML comment, which must not hold "--". They are written with
// every "%" as "%25" and every "-" as "%2D", which the opening line of the comment says, and
// read back exactly as they were. Feeds of earlier versions wrote "--" as "-&#45;" under a
// bare "<!--"; their hidden items get their "--" back when read.
const QLatin1String hiddenOpening("<!-- older items, with \"%\" as %25 and \"-\" as %2D");

// One pass each way: the hidden part of a feed is most of it.
QString hide(const QString& text) {
    if (!text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('-')))
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (c == QLatin1Char('-'))
            out += QLatin1String("%2D");
        else
            out += c;
    }
    return out;
}

QString unhide(const QString& text, bool escaped) {
    if (!escaped) {
        QString out = text;
        replaceAll(out, QStringLiteral("-&#45;"), QStringLiteral("--"));
        return out;
    }
    if (!text.contains(QLatin1Char('%')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView rest = QStringView(text).mid(i, 3);
        if (rest == QLatin1String("%2D")) {
            out += QLatin1Char('-');
            i += 2;
        } else if (rest == QLatin1String("%25")) {
            out += QLatin1Char('%');
            i += 2;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// The language the feed declares: the one chosen in the options, else the writer's own.
QString feedLanguage(const QString& chosen) {
    if (!chosen.trimmed().isEmpty())
        return chosen.trimmed();
    const QString own = QLocale().bcp47Name();
    return own.isEmpty() || own == QLatin1String("C") ? QStringLiteral("en") : own;
}

QString uniqueGuid(const QString& wanted, const QString& stamp,
                   const std::function<bool(const QString&)>& taken) {
    if (!taken(wanted))
        return wanted;
    QString base = wanted;
    if (!stamp.isEmpty()) {
        base += QLatin1Char('_') + stamp;
        if (!taken(base))
            return base;
    }
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char('_') + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}

// "Thu, 17 Dec 2026 21:41:07 +0100": English names whatever the locale, as feeds need. Put
// together by hand for years of four digits, exactly as the C locale writes them: the locale
// parses the pattern and looks the names up on every call.
QString rfc822(const QDateTime& moment) {
    const int offset = moment.offsetFromUtc() / 60;
    const int minutes = qAbs(offset);
    const QDate date = moment.date();
    const QTime time = moment.time();
    QString text;
    if (date.isValid() && time.isValid() && date.year() >= 1000 && date.year() <= 9999) {
        static constexpr char days[7][4] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        static constexpr char months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        char out[32];
        char* p = out;
        const auto put = [&p](const char* what) {
            while (*what)
                *p++ = *what++;
        };
        const auto digits = [&p](int value, int count) {
            for (int k = count - 1; k >= 0; --k, value /= 10)
                p[k] = char('0' + value % 10);
            p += count;
        };
        put(days[date.dayOfWeek() - 1]);
        put(", ");
        digits(date.day(), 2);
        *p++ = ' ';
        put(months[date.month() - 1]);
        *p++ = ' ';
        digits(date.year(), 4);
        *p++ = ' ';
        digits(time.hour(), 2);
        *p++ = ':';
        digits(time.minute(), 2);
        *p++ = ':';
        digits(time.second(), 2);
        *p++ = ' ';
        text = QString::fromLatin1(out, p - out);
    } else {
        text = QLocale::c().toString(moment, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss "));
    }
    return text + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void appendItem(QString& out, const Item& item) {
    out += QLatin1String("  <item>") + crlf;
    out += QLatin1String("    <title>") + item.title + QLatin1String("</title>") + crlf;
    out += QLatin1String("    <link>") + item.link + QLatin1String("</link>") + crlf;
    out += QLatin1String("    <description>") + item.description + QLatin1String("</description>") +
           crlf;
    out += QLatin1String("    <guid isPermaLink=\"false\">") + item.guid +
           QLatin1String("</guid>") + crlf;
    if (!item.pubDate.isEmpty())
        out += QLatin1String("    <pubDate>") + item.pubDate + QLatin1String("</pubDate>") + crlf;
    out += QLatin1String("  </item>") + crlf;
}

// The feed as its bytes. A feed this program wrote is taken over where it stays the same:
// every item is found exactly as the reading above finds it, and each one that comes out
// unchanged is copied as it stands. What the reading would change in an item (text XML
// forbids, a comment of an earlier version) sends the feed the long way. Guids are taken
// over as they stand, whatever their form: readers know the items by them.
namespace bytes {

const QByteArrayView itemHead = "  <item>\r\n    <title>";
const QByteArrayView titleToLink = "</title>\r\n    <link>";
const QByteArrayView linkToDescription = "</link>\r\n    <description>";
const QByteArrayView descriptionToGuid = "</description>\r\n    <guid isPermaLink=\"false\">";
const QByteArrayView guidEnd = "</guid>\r\n";
const QByteArrayView pubDateHead = "    <pubDate>";
const QByteArrayView pubDateEnd = "</pubDate>\r\n";
const QByteArrayView itemEnd = "  </item>\r\n";

struct Span {
    qsizetype from = 0;
    qsizetype to = -1; // -1: absent
    bool present() const { return to >= 0; }
};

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

// One item of the old feed as the reading finds it.
struct OldItem {
    Span title, link, description, guid, pubDate;
    bool inComment = false;
    qsizetype start = -1; // the item's lines as appendItem writes them, when they are so
    qsizetype end = -1;
};

struct Fields {
    QByteArray title, link, description, guid, pubDate;
};

// The new feed as it is put together: runs of the old feed's bytes, taken over where they
// stand, between the bytes written anew. Consecutive runs of the old feed (unchanged items
// one after the other) make one piece, and so do consecutive new bytes, which all go into
// one buffer: an item whose link alone changes owns only the new link. The pieces go out in
// one call, so many of them cost little more than few.
class Splice {
public:
    explicit Splice(const QByteArray& old) : m_old(old) {
        m_fresh.reserve(16 * 1024);
        m_runs.reserve(16);
    }

    // old[from, to) as it stands.
    void take(qsizetype from, qsizetype to) {
        if (to > from)
            extend(true, from, to);
    }
    Splice& operator+=(QByteArrayView bytes) {
        if (!bytes.isEmpty()) {
            const qsizetype from = m_fresh.size();
            m_fresh.append(bytes);
            extend(false, from, m_fresh.size());
        }
        return *this;
    }

    RssFeed::Text text() && {
        RssFeed::Text out;
        out.held = {m_old, std::move(m_fresh)};
        // The views point into the held arrays, which share their bytes and never change.
        const QByteArrayView old(out.held.at(0));
        const QByteArrayView fresh(out.held.at(1));
        out.pieces.reserve(m_runs.size());
        for (const Run& run : m_runs)
            out.pieces.append((run.old ? old : fresh).sliced(run.from, run.to - run.from));
        return out;
    }

private:
    struct Run {
        bool old;
        qsizetype from;
        qsizetype to;
    };
    void extend(bool old, qsizetype from, qsizetype to) {
        if (!m_runs.isEmpty() && m_runs.last().old == old && m_runs.last().to == from)
            m_runs.last().to = to;
        else
            m_runs.append({old, from, to});
    }

    QByteArray m_old;
    QByteArray m_fresh;
    QList<Run> m_runs;
};

// The text with every `what` in it replaced by `with` as QByteArray::replace does (none when
// `what` is empty), hidden when hide is set, put straight into the feed.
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
    out += itemEnd;
}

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

} // namespace bytes

// Whether a feed reader can read the bytes as XML.
bool readsAsXml(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

} // namespace

RssFeed::RssFeed(PublishContext& context) : m_context(context) {}

std::optional<QString> RssFeed::GetXML(const QString& tag, const QString& xml, qint32& pos) {
    const qsizetype firstItem = xml.indexOf(QLatin1String("<item>"));
    if (firstItem >= 0 && pos < firstItem + 1)
        pos = static_cast<qint32>(firstItem + 1);

    // The opening tag, bare or with attributes ("<guid isPermaLink=...>").
    const QString open = QLatin1Char('<') + tag;
    qsizetype from = qMax<qsizetype>(pos - 1, 0);
    qsizetype contentStart = -1;
    while (contentStart < 0) {
        const qsizetype a = xml.indexOf(open, from);
        if (a < 0)
            return std::nullopt;
        const qsizetype after = a + open.size();
        if (after < xml.size()) {
            const QChar next = xml.at(after);
            if (next == QLatin1Char('>')) {
                contentStart = after + 1;
            } else if (next.isSpace()) {
                const qsizetype close = xml.indexOf(QLatin1Char('>'), after);
                if (close < 0)
                    return std::nullopt;
                contentStart = close + 1;
            }
        }
        from = after;
    }
    // The closing tag outside any CDATA section: a description may quote "</description>".
    const QString close = QLatin1String("</") + tag + QLatin1Char('>');
    qsizetype b = -1;
    for (qsizetype search = contentStart;;) {
        b = xml.indexOf(close, search);
        if (b < 0)
            return std::nullopt;
        const qsizetype cdata = xml.indexOf(QLatin1String("<![CDATA["), search);
        if (cdata < 0 || cdata > b)
            break;
        const qsizetype cdataEnd = xml.indexOf(QLatin1String("]]>"), cdata + 9);
        if (cdataEnd < 0)
            return std::nullopt;
        search = cdataEnd + 3;
    }
    pos = static_cast<qint32>(b + 1);
    return xml.mid(contentStart, b - contentStart);
}

bool RssFeed::GenXML(QString& newCont, const QString& newTit, const QString& newBkmrk,
                     const QString& oldIndex) {
    return generate(&newCont, newTit, newBkmrk, oldIndex);
}

QByteArray RssFeed::Text::joined() const {
    if (pieces.size() == 1 && held.size() == 1 &&
        pieces.first().data() == held.first().constData() &&
        pieces.first().size() == held.first().size())
        return held.first();
    qsizetype size = 0;
    for (const QByteArrayView piece : pieces)
        size += piece.size();
    QByteArray out;
    out.reserve(size);
    for (const QByteArrayView piece : pieces)
        out.append(piece);
    return out;
}

std::optional<RssFeed::Text> RssFeed::feedText(QString& newCont, const QString& newTit,
                                               const QString& newBkmrk, Method method,
                                               const QString& oldIndex) {
    Text text;
    if (!generate(&newCont, newTit, newBkmrk, oldIndex, &text, method))
        return std::nullopt;
    return text;
}

bool RssFeed::GenXML(const QString& oldIndex) {
    return generate(nullptr, QString(), QString(), oldIndex);
}

bool RssFeed::generate(QString* newCont, const QString& newTit, const QString& newBkmrk,
                       const QString& oldIndex, Text* textOnly, Method method) {
    const PublicValues& v = m_context.values;
    const QString path = v.blogTarget(leafName());
    // Escaped for XML before letters outside ASCII become references, whose "&" must stay.
    const QString url = toPageText(xmlText(v.blogfolurl));
    const QString ext = toPageText(v.ext);
    const QString indexPage = toPageText(v.indx) + QLatin1Char('.') + ext;
    const QString blogmonth = toPageText(m_context.session.blogmonth);
    const QString formerIndex = toPageText(oldIndex);
    const qsizetype visible = qMax<qsizetype>(0, v.rssentries);

    // The summary is changed before anything can fail, so the caller always gets it in the
    // form the feed would hold.
    const bool withNew = newCont && !newCont->isEmpty();
    if (withNew) {
        *newCont = toPageText(*newCont);
        replaceAll(*newCont, QStringLiteral("<item>"), QStringLiteral("&lt;item&gt;"));
        replaceAll(*newCont, QStringLiteral("<![CDATA["), QStringLiteral("&lt;![CDATA["));
    }
    const int keepOld = withNew ? maxItems - 1 : maxItems;
    const QDateTime now = m_context.clock.now();
    const QString nowText = rfc822(now); // the feed's build date and the new item's

    // The channel's own lines, up to the first item; the same whichever way the items go.
    const auto channelHead = [&] {
        QString out;
        out += QLatin1String("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>") + crlf;
        out += QLatin1String("<rss version=\"2.0\" xmlns:atom=\"http://www.w3.org/2005/Atom\">") +
               crlf;
        out += crlf;
        out += QLatin1String("<channel>") + crlf;
        // Readers need a title: without one set, the blog's address names the feed.
        QString title = feedTitle(toPageText(v.rsstitle));
        if (title.trimmed().isEmpty())
            title = url.isEmpty() ? QStringLiteral("Blog") : url;
        out += QLatin1String("  <title>") + title + QLatin1String("</title>") + crlf;
        // The blog's front page, named where a plain host would list the folder instead.
        const QString front = FrontPage::address(v);
        const QString site =
            url.isEmpty() || front == QLatin1String(".") ? url : url + QLatin1Char('/') + front;
        out += QLatin1String("  <link>") + site + QLatin1String("</link>") + crlf;
        out += QLatin1String("  <description>The latest entries of ") + title +
               QLatin1String("</description>") + crlf;
        out += QLatin1String("  <language>") + toPageText(xmlText(feedLanguage(v.rsslanguage))) +
               QLatin1String("</language>") + crlf;
        out +=
            QLatin1String("  <lastBuildDate>") + nowText + QLatin1String("</lastBuildDate>") + crlf;
        if (!url.isEmpty())
            out += QLatin1String("  <atom:link href=\"") + url + QLatin1Char('/') + leafName() +
                   QLatin1String("\" rel=\"self\" type=\"application/rss+xml\" />") + crlf;
        return out;
    };
    // The new entry's item; its guid is one no item kept from the old feed has.
    const auto newItem = [&](const std::function<bool(const QString&)>& taken) {
        const QString bookmark = toPageText(newBkmrk);
        Item item;
        item.title = toPageText(newTit);
        item.link = url + QLatin1Char('/') + indexPage + QLatin1Char('#') + bookmark;
        QString content = *newCont;
        // "]]>" would end the section early; split it across two sections instead.
        replaceAll(content, QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
        // A closing description tag in the entry would end the item's description when
        // the feed is read back; split across two sections it reads the same to readers.
        replaceAll(content, QStringLiteral("</description>"),
                   QStringLiteral("<]]><![CDATA[/description>"));
        item.description = QLatin1String("<![CDATA[") + content + QLatin1String("]]>");
        item.guid = uniqueGuid(blogmonth + QLatin1Char('#') + bookmark,
                               now.toString(QStringLiteral("yyyyMMdd'T'HHmmss")), taken);
        item.pubDate = nowText;
        return item;
    };
    const QLatin1String channelEnd("</channel>\r\n\r\n</rss>\r\n");

    // The old feed's bytes with the changes put in, when it is in the shape written here.
    const auto spliced = [&](const QByteArray& oldBytes) -> std::optional<Text> {
        const QByteArrayView old(oldBytes);
        const std::optional<QList<bytes::OldItem>> read = bytes::readItems(old, keepOld);
        if (!read)
            return std::nullopt;
        const QList<bytes::OldItem>& items = *read;
        const auto text = [&](const bytes::Span& span) {
            return span.present() ? old.sliced(span.from, span.to - span.from) : QByteArrayView();
        };
        // Text the reading takes as it stands is not copied: it refers to the old feed's bytes,
        // which outlive everything here.
        const auto shownText = [&](const bytes::OldItem& item, const bytes::Span& span) {
            const QByteArrayView view = text(span);
            if (item.inComment && view.contains('%'))
                return bytes::shown(view);
            return QByteArray::fromRawData(view.data(), view.size());
        };
        QList<QByteArray> guids; // as the reading gives them
        guids.reserve(items.size());
        for (const bytes::OldItem& item : items)
            guids.append(shownText(item, item.guid));

        bytes::Splice out(oldBytes);
        out += channelHead().toLatin1();
        qsizetype index = 0; // in the new feed
        bool hidden = false;
        const auto next = [&] {
            if (index++ == visible) {
                out += QByteArrayView(hiddenOpening.data(), hiddenOpening.size());
                out += "\r\n";
                hidden = true;
            }
        };
        // An item written whole, in the comment when it stands there.
        const auto append = [&](bytes::Fields fields) {
            if (hidden) {
                for (QByteArray* field : {&fields.title, &fields.link, &fields.description,
                                          &fields.guid, &fields.pubDate})
                    *field = bytes::hidden(*field);
            }
            bytes::appendItem(out, fields);
        };
        if (withNew) {
            const Item item =
                newItem([&guids](const QString& guid) { return guids.contains(guid.toLatin1()); });
            next();
            append({item.title.toLatin1(), item.link.toLatin1(), item.description.toLatin1(),
                    item.guid.toLatin1(), item.pubDate.toLatin1()});
        }
        const QByteArray former = formerIndex.toLatin1();
        const QByteArray current = indexPage.toLatin1();
        const QByteArray month = blogmonth.toLatin1();
        const QByteArray extension = '.' + ext.toLatin1();
        // The month's archive page, made again only when the month changes from one item to
        // the next (they come newest first, a month's items together).
        QByteArray archiveMonth;
        QByteArray archive;
        const auto archiveOf = [&](QByteArrayView itemMonth) -> QByteArrayView {
            if (archive.isEmpty() || archiveMonth != itemMonth) {
                archiveMonth = itemMonth.toByteArray();
                archive = archiveMonth + extension;
            }
            return archive;
        };
        // The link as the long way leaves it: off the former index page, and to the month's
        // archive once its month is over.
        const auto followed = [&](QByteArrayView link, QByteArrayView itemMonth) {
            QByteArray changed = link.toByteArray();
            bytes::replaceAll(changed, former, current);
            if (itemMonth != month)
                bytes::replaceAll(changed, current, archiveOf(itemMonth));
            return changed;
        };
        for (qsizetype i = 0; i < items.size(); ++i) {
            const bytes::OldItem& item = items[i];
            next();
            QByteArray shownLink;
            QByteArrayView link = text(item.link);
            if (item.inComment && link.contains('%')) {
                shownLink = bytes::shown(link);
                link = shownLink;
            }
            const QByteArrayView itemMonth =
                QByteArrayView(guids[i]).first(qMin<qsizetype>(7, guids[i].size()));
            const bool linkChanges = (!former.isEmpty() && findBytes(link, former) >= 0) ||
                                     (itemMonth != month && findBytes(link, current) >= 0);
            if (item.start >= 0 && item.inComment == hidden && !linkChanges) {
                out.take(item.start, item.end);
                continue;
            }
            if (item.start >= 0 && item.inComment == hidden) {
                // Only the link changes: the rest of the item's lines stay as they stand, and the
                // new link goes straight into the feed (a new month changes every one).
                out.take(item.start, item.link.from);
                QByteArray offFormer;
                if (!former.isEmpty() && findBytes(link, former) >= 0) {
                    offFormer = link.toByteArray();
                    bytes::replaceAll(offFormer, former, current);
                    link = offFormer;
                }
                if (itemMonth != month)
                    bytes::appendReplaced(out, link, current, archiveOf(itemMonth), hidden);
                else
                    bytes::appendReplaced(out, link, {}, {}, hidden);
                out.take(item.link.to, item.end);
                continue;
            }
            append({shownText(item, item.title), followed(link, itemMonth),
                    shownText(item, item.description), guids[i], shownText(item, item.pubDate)});
        }
        if (hidden)
            out += "-->\r\n";
        out += QByteArrayView(channelEnd.data(), channelEnd.size());
        return std::move(out).text();
    };

    // Every item read back and written again: what any feed can take.
    const auto rebuilt = [&](const QString& old) {
        QList<Item> items;
        qint32 pos = 1;
        // Only the program writes between items, so a comment opened there is the one that
        // holds the hidden items (an entry's own comments stand inside its description).
        bool inComment = false;
        bool escapedComment = false;
        while (items.size() < keepOld && old.indexOf(QLatin1String("<item>"), pos - 1) >= 0) {
            const qsizetype itemStart = old.indexOf(QLatin1String("<item>"), pos - 1);
            const QStringView gap = QStringView(old).mid(pos - 1, itemStart - (pos - 1));
            if (const qsizetype opening = gap.indexOf(QLatin1String("<!--")); opening >= 0) {
                inComment = true;
                escapedComment = gap.mid(opening).startsWith(hiddenOpening);
            }
            if (gap.contains(QLatin1String("-->")))
                inComment = false;
            Item item;
            const std::pair<const char*, QString*> fields[] = {{"title", &item.title},
                                                               {"link", &item.link},
                                                               {"description", &item.description},
                                                               {"guid", &item.guid}};
            for (const auto& [tag, field] : fields) {
                const std::optional<QString> text = GetXML(QLatin1String(tag), old, pos);
                if (!text) {
                    throw FeedFailure{QStringLiteral("'%1': item %2 has no complete <%3> element")
                                          .arg(path)
                                          .arg(items.size() + 1)
                                          .arg(QLatin1String(tag)),
                                      Malformed};
                }
                // A feed written before such text was left out stays readable from now on.
                *field = withoutXmlForbidden(*text);
            }
            // A date is taken only from the item's own end, never from a later item.
            const qsizetype end = old.indexOf(QLatin1String("</item>"), pos - 1);
            const qsizetype date = old.indexOf(QLatin1String("<pubDate>"), pos - 1);
            if (date >= 0 && (end < 0 || date < end)) {
                qint32 datePos = pos;
                const std::optional<QString> text = GetXML(QStringLiteral("pubDate"), old, datePos);
                if (text && (end < 0 || datePos - 1 < end))
                    item.pubDate = withoutXmlForbidden(*text);
            }
            if (inComment) {
                for (QString* field :
                     {&item.title, &item.link, &item.description, &item.guid, &item.pubDate})
                    *field = unhide(*field, escapedComment);
            }
            items.append(item);
        }
        // Every guid stays as the old feed has it, the bare months of the first feeds and
        // repeats among them too: readers know the items by their guids, and one changed is a
        // new item to them. Only the new item gets a guid, one no old item has.

        if (withNew) {
            QSet<QString> taken;
            for (const Item& item : items)
                taken.insert(item.guid);
            items.prepend(newItem([&taken](const QString& guid) { return taken.contains(guid); }));
        }

        QString out;
        out.reserve(old.size() + 4096);
        out += channelHead();
        bool hidden = false;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i == visible) {
                out += hiddenOpening + crlf;
                hidden = true;
            }
            Item item = items[i];
            replaceAll(item.link, formerIndex, indexPage);
            // Once its month is over, an item links to its month's archive page.
            const QString month = monthOf(item.guid);
            if (month != blogmonth)
                replaceAll(item.link, indexPage, month + QLatin1Char('.') + ext);
            if (hidden) {
                for (QString* field :
                     {&item.title, &item.link, &item.description, &item.guid, &item.pubDate})
                    *field = hide(*field);
            }
            appendItem(out, item);
        }
        if (hidden)
            out += QLatin1String("-->") + crlf;
        out += channelEnd;
        const QByteArray bytes = fileBytesOf(out);
        return Text{{QByteArrayView(bytes)}, {bytes}};
    };

    try {
        QByteArray old;
        try {
            old = v.readBlogFile(leafName());
        } catch (const FileError& e) {
            throw FeedFailure{e.message(), ReadFailed};
        }
        std::optional<Text> out;
        if (method != Method::Rebuilt)
            out = spliced(old);
        if (!out && method == Method::Spliced)
            return false;
        if (!out) {
            out = rebuilt(QString::fromLatin1(old));
            // The reading takes an element's text up to the first closing tag of its name, so
            // a text holding an element of that name, or a comment or instruction with the tag
            // in it, is cut short and would be written back broken. A feed that readers can
            // read is never replaced by one they cannot.
            if (!readsAsXml(out->joined()) && readsAsXml(old)) {
                throw FeedFailure{
                    QStringLiteral("'%1': its items could not be written back as valid XML "
                                   "(markup in an item's text, such as a comment, may be taken "
                                   "for the text's end), so the file was left as it was")
                        .arg(path),
                    Malformed};
            }
        }

        if (textOnly) {
            *textOnly = *std::move(out);
            return true;
        }
        try {
            writeFileBytes(out->joined(), path, m_context.files);
        } catch (const FileError& e) {
            throw FeedFailure{e.message(), WriteFailed};
        }
    } catch (const FeedFailure& failure) {
        m_context.ui.message(
            MsgIcon::Critical, QStringLiteral("Generate XML Error"),
            QStringLiteral("An error occurred when attempting to generate the RSS XML file - ") +
                failure.description + QStringLiteral(", ") + QString::number(failure.number));
        return false;
    }
    m_context.uploads.add(leafName());
    return true;
}

} // namespace inkwick
