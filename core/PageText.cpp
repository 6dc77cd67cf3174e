// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PageText.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace inkwick {

namespace {

// Controls other than tab, LF and CR: XML 1.0 has no place for them, not even as references.
bool isForbiddenControl(char16_t c) {
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

// A code point XML 1.0 has no character for.
bool isForbiddenCode(char32_t code) {
    return (code < 0x20 && code != u'\t' && code != u'\n' && code != u'\r') ||
           (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF ||
           code > 0x10FFFF;
}

int digitOf(QChar ch, bool hex) {
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (hex && c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (hex && c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The length of a numeric character reference to a forbidden code point at text[i], or 0.
qsizetype forbiddenReferenceAt(const QString& text, qsizetype i) {
    if (!QStringView(text).mid(i).startsWith(QLatin1String("&#")))
        return 0;
    qsizetype j = i + 2;
    const bool hex =
        j < text.size() && (text[j] == QLatin1Char('x') || text[j] == QLatin1Char('X'));
    if (hex)
        ++j;
    const qsizetype digits = j;
    char32_t code = 0;
    for (int digit; j < text.size() && (digit = digitOf(text[j], hex)) >= 0; ++j)
        code = qMin<char32_t>(code * (hex ? 16 : 10) + char32_t(digit), 0x110000); // no overflow
    if (j == digits || j >= text.size() || text[j] != QLatin1Char(';'))
        return 0;
    return isForbiddenCode(code) ? j + 1 - i : 0;
}

} // namespace

QString withoutXmlForbidden(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'&') {
            if (const qsizetype length = forbiddenReferenceAt(text, i)) {
                i += length - 1;
                continue;
            }
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out.append(text.at(i)).append(text.at(i + 1));
            ++i;
            continue;
        }
        if (!isForbiddenCode(c))
            out.append(QChar(c));
    }
    return out;
}

QString toPageText(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).unicode() < 0x80 &&
           !isForbiddenControl(text.at(i).unicode()))
        ++i;
    if (i == text.size())
        return text; // the common case: plain ASCII, no copy

    QString out;
    out.reserve(text.size() + 16);
    out.append(QStringView(text).left(i));
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            if (!isForbiddenControl(c))
                out.append(QChar(c));
            continue;
        }
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
            ++i;
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            continue; // half a pair, or a noncharacter XML 1.0 forbids: no character at all
        }
        out.append(QLatin1String("&#"))
            .append(QString::number(static_cast<quint32>(code)))
            .append(QLatin1Char(';'));
    }
    return out;
}

namespace {

// The needle's first and last bytes are compared at sixteen places at once, and the needle
// only where both match: few places in a page have both, whatever the needle.
qsizetype findBytesFrom(const char* hay, qsizetype size, const char* needle, qsizetype n,
                        qsizetype from) {
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[n - 1]);
    for (; i + n - 1 + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + n - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(hay + i + bit + 1, needle + 1, size_t(n - 1)) == 0)
                return i + bit;
            mask &= mask - 1;
        }
    }
#endif
    for (; i + n <= size; ++i) {
        const void* hit = std::memchr(hay + i, needle[0], size_t(size - n - i + 1));
        if (!hit)
            return -1;
        i = static_cast<const char*>(hit) - hay;
        if (std::memcmp(hay + i + 1, needle + 1, size_t(n - 1)) == 0)
            return i;
    }
    return -1;
}

} // namespace

qsizetype findBytes(QByteArrayView haystack, QByteArrayView needle, qsizetype from) {
    if (from < 0 || from > haystack.size())
        return -1;
    const qsizetype n = needle.size();
    if (n == 0)
        return from;
    if (haystack.size() - from < n)
        return -1;
    return findBytesFrom(haystack.data(), haystack.size(), needle.data(), n, from);
}

} // namespace inkwick
