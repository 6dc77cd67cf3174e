// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PageText.h"

#include <cstring>

#ifdef __SSE2__
#include <immintrin.h>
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

// Whether the needle's bytes after its first two stand at at. Compared in place: most
// needles are short, and a call into the C library for a few bytes would cost more.
bool sameRest(const char* at, const char* needle, qsizetype n) {
    const char* a = at + 2;
    const char* b = needle + 2;
    qsizetype k = n - 3;
    for (; k >= 8; k -= 8, a += 8, b += 8) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    for (; k > 0; --k) {
        if (*a++ != *b++)
            return false;
    }
    return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define INKWICK_FIND_AVX2
// The same filter thirty-two places at a time, on processors that have it (a full pass over
// a large page takes about half as long). i moves on to the first place not looked at.
__attribute__((target("avx2"))) qsizetype findAvx2(const char* hay, const char* needle, qsizetype n,
                                                   qsizetype& i, qsizetype end) {
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i second = _mm256_set1_epi8(needle[1]);
    const __m256i lastByte = _mm256_set1_epi8(needle[n - 1]);
    const auto candidates = [&](qsizetype at) __attribute__((target("avx2"))) {
        const auto load = [&](qsizetype offset) __attribute__((target("avx2"))) {
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + at + offset));
        };
        const __m256i both =
            _mm256_and_si256(_mm256_cmpeq_epi8(load(0), first), _mm256_cmpeq_epi8(load(1), second));
        return quint32(
            _mm256_movemask_epi8(_mm256_and_si256(both, _mm256_cmpeq_epi8(load(n - 1), lastByte))));
    };
    // The upper halves are cleared on every way out: code after this that uses the
    // sixteen-byte registers would otherwise run slower until they are.
    qsizetype j = i;
    for (; j + 31 <= end; j += 32) {
        for (quint32 mask = candidates(j); mask != 0; mask &= mask - 1) {
            const qsizetype at = j + __builtin_ctz(mask);
            if (sameRest(hay + at, needle, n)) {
                _mm256_zeroupper();
                return at;
            }
        }
    }
    _mm256_zeroupper();
    i = j;
    return -1;
}
#endif

// A place is looked at only when the needle's first two bytes and its last byte stand there,
// found sixteen or thirty-two places at a time; the rest of the needle is compared only then.
// Markers in a page start with "<" or "</" and end in ">": first and last byte alone would pick out
// nearly every tag, the second byte with them few. Needles of up to three bytes need no more.
qsizetype findBytesFrom(const char* hay, qsizetype size, const char* needle, qsizetype n,
                        qsizetype from) {
    if (n == 1) {
        const void* hit = std::memchr(hay + from, needle[0], size_t(size - from));
        return hit ? static_cast<const char*>(hit) - hay : -1;
    }
    const qsizetype last = n - 1;
    const qsizetype end = size - n; // the last place the needle can start
    const auto rest = [&](qsizetype at) { return sameRest(hay + at, needle, n); };
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i second = _mm_set1_epi8(needle[1]);
    const __m128i lastByte = _mm_set1_epi8(needle[last]);
    const auto candidates = [&](qsizetype at) {
        const auto load = [&](qsizetype offset) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + at + offset));
        };
        const __m128i both =
            _mm_and_si128(_mm_cmpeq_epi8(load(0), first), _mm_cmpeq_epi8(load(1), second));
        return unsigned(
            _mm_movemask_epi8(_mm_and_si128(both, _mm_cmpeq_epi8(load(last), lastByte))));
    };
#ifdef INKWICK_FIND_AVX2
    if (i + 31 <= end && __builtin_cpu_supports("avx2")) {
        if (const qsizetype at = findAvx2(hay, needle, n, i, end); at >= 0)
            return at;
    }
#endif
    // Thirty-two places a round while they last, so the loop's own cost is shared.
    for (; i + 31 <= end; i += 32) {
        for (quint32 mask = candidates(i) | (quint32(candidates(i + 16)) << 16); mask != 0;
             mask &= mask - 1) {
            const qsizetype at = i + __builtin_ctz(mask);
            if (rest(at))
                return at;
        }
    }
    for (; i + 15 <= end; i += 16) {
        unsigned mask = candidates(i);
        while (mask != 0) {
            const qsizetype at = i + __builtin_ctz(mask);
            if (rest(at))
                return at;
            mask &= mask - 1;
        }
    }
#endif
    for (; i <= end; ++i) {
        const void* hit = std::memchr(hay + i, needle[0], size_t(end - i + 1));
        if (!hit)
            return -1;
        i = static_cast<const char*>(hit) - hay;
        if (hay[i + 1] == needle[1] && hay[i + last] == needle[last] && rest(i))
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
