// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PageText.h"

#include <cstring>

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

// Bytes that pages and feeds are full of: a search keyed on one of them stops everywhere.
bool isCommonInPages(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '\t' || c == '\r' || c == '\n' || c == '<' || c == '>' || c == '/' || c == '"' ||
           c == '=' || c == '.' || c == ',' || c == ';' || c == ':' || c == '\'' || c == '&';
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
    // The needle's first uncommon byte is looked for with memchr, which runs through a page
    // many bytes at a time, and the needle compared where it stops.
    qsizetype key = 0;
    while (key < n && isCommonInPages(needle[key]))
        ++key;
    if (key == n)
        key = 0;
    const char* const begin = haystack.data();
    const char* p = begin + from + key;
    const char* const last = begin + haystack.size() - n + key; // the key's last place
    while (p <= last) {
        const void* hit = std::memchr(p, needle[key], size_t(last - p + 1));
        if (!hit)
            return -1;
        const char* start = static_cast<const char*>(hit) - key;
        if (std::memcmp(start, needle.data(), size_t(n)) == 0)
            return start - begin;
        p = static_cast<const char*>(hit) + 1;
    }
    return -1;
}

} // namespace inkwick
