#include "publish/EntrySummary.h"

#include "core/PageText.h"

namespace inkwick {

QString EntrySummary::make(const QString& entry, const QString& blogfolurl) {
    return toPageText(absoluteLinks(shorten(entry), blogfolurl));
}

QString EntrySummary::shorten(const QString& entry) {
    if (entry.size() < maxLength)
        return entry;

    QString s = entry.left(maxLength);
    // A cut through a character outside the basic plane would leave half of it behind.
    if (s.back().isHighSurrogate())
        s.chop(1);

    const qsizetype space = s.lastIndexOf(QLatin1Char(' '));
    if (space >= 0)
        s.truncate(space);

    // An unfinished tag.
    const qsizetype lt = s.lastIndexOf(QLatin1Char('<'));
    if (lt > s.lastIndexOf(QLatin1Char('>')))
        s.truncate(lt);

    // An unfinished character reference: an "&" among the last ten characters with no ";"
    // behind it.
    const qsizetype amp = s.lastIndexOf(QLatin1Char('&'));
    if (amp >= 0 && amp + 1 + 10 > s.size() && amp > s.lastIndexOf(QLatin1Char(';')))
        s.truncate(amp);

    // A link left open.
    const QString lower = s.toLower();
    if (lower.lastIndexOf(QLatin1String("<a")) > lower.lastIndexOf(QLatin1String("</a")))
        s += QLatin1String("</a>");

    return s + QLatin1String("...");
}

QString EntrySummary::absoluteLinks(const QString& summary, const QString& blogfolurl) {
    QString s = summary;
    for (const char* attribute : {"href=\"", "src=\""}) {
        const QString relative = QLatin1String(attribute) + QLatin1Char('2');
        s.replace(relative, QLatin1String(attribute) + blogfolurl + QLatin1String("/2"));
    }
    return s;
}

} // namespace inkwick
