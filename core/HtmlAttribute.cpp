// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/HtmlAttribute.h"

namespace inkwick {

namespace {

// Whether text holds a character reference at at ("&amp;", "&#233;", "&#x1F600;").
bool referenceAt(const QString& text, qsizetype at) {
    qsizetype i = at + 1;
    if (i < text.size() && text.at(i) == QLatin1Char('#')) {
        ++i;
        const bool hex =
            i < text.size() && (text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'));
        if (hex)
            ++i;
        // Marks where the digits start, so "&#;" and "&#x;" fail the test below. isDigit() also
        // accepts digits of other scripts, hence the bound at 128.
        const qsizetype digits = i;
        while (i < text.size() && (hex ? isxdigit(text.at(i).toLatin1()) != 0
                                       : text.at(i).isDigit() && text.at(i).unicode() < 128))
            ++i;
        return i > digits && i < text.size() && text.at(i) == QLatin1Char(';');
    }
    // A named reference is judged by its shape, not looked up: "&foo;" passes, while "&lang=de"
    // stops at "=" and fails.
    const qsizetype name = i;
    while (i < text.size() && text.at(i).unicode() < 128 && text.at(i).isLetterOrNumber())
        ++i;
    return i > name && i < text.size() && text.at(i) == QLatin1Char(';');
}

} // namespace

QString htmlAttribute(const QString& value) {
    QString out;
    out.reserve(value.size() + 16);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A kept reference is copied from its "&" on like other text: "a&b&amp;" gives
        // "a&amp;b&amp;", and running that through again changes nothing.
        if (c == QLatin1Char('"'))
            out += QLatin1String("&quot;");
        else if (c == QLatin1Char('&') && !referenceAt(value, i))
            out += QLatin1String("&amp;");
        else
            out += c;
    }
    return out;
}

} // namespace inkwick
