#include "core/PageText.h"

namespace inkwick {

namespace {

// Controls other than tab, LF and CR: XML 1.0 has no place for them, not even as references.
bool isForbiddenControl(char16_t c) {
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

} // namespace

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

} // namespace inkwick
