// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/EntrySummary.h"

#include "core/PageText.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace inkwick {

namespace {

// Elements that never have an end tag.
bool isVoid(const QString& name) {
    static const QStringList voids = {
        QStringLiteral("area"),  QStringLiteral("base"),  QStringLiteral("br"),
        QStringLiteral("col"),   QStringLiteral("embed"), QStringLiteral("hr"),
        QStringLiteral("img"),   QStringLiteral("input"), QStringLiteral("link"),
        QStringLiteral("meta"),  QStringLiteral("param"), QStringLiteral("source"),
        QStringLiteral("track"), QStringLiteral("wbr")};
    return voids.contains(name);
}

// The elements still open at the end of the text, outermost first. Comments are skipped;
// an end tag closes its element and whatever was left open inside it; a stray end tag
// closes nothing.
QStringList openElements(const QString& text) {
    QStringList open;
    qsizetype at = 0;
    while ((at = text.indexOf(QLatin1Char('<'), at)) >= 0) {
        if (QStringView(text).mid(at).startsWith(QLatin1String("<!--"))) {
            const qsizetype end = text.indexOf(QLatin1String("-->"), at + 4);
            if (end < 0)
                break;
            at = end + 3;
            continue;
        }
        const qsizetype close = text.indexOf(QLatin1Char('>'), at);
        if (close < 0)
            break;
        const QStringView tag = QStringView(text).mid(at + 1, close - at - 1);
        at = close + 1;
        const bool endTag = tag.startsWith(QLatin1Char('/'));
        const QStringView rest = endTag ? tag.mid(1) : tag;
        qsizetype n = 0;
        while (n < rest.size() && (rest.at(n).isLetterOrNumber() || rest.at(n) == QLatin1Char('-')))
            ++n;
        if (n == 0 || !rest.at(0).isLetter())
            continue; // "<!doctype", "< 3" and the like
        const QString name = rest.left(n).toString().toLower();
        if (endTag) {
            const qsizetype i = open.lastIndexOf(name);
            if (i >= 0)
                open.erase(open.begin() + i, open.end());
        } else if (!isVoid(name) && !tag.endsWith(QLatin1Char('/'))) {
            open.append(name);
        }
    }
    return open;
}

} // namespace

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

    // Every element left open is closed, innermost first, so the summary is whole HTML. The
    // "..." stands right behind the innermost open link, else at the cut.
    const QStringList open = openElements(s);
    const bool inLink = open.contains(QLatin1String("a"));
    if (!inLink)
        s += QLatin1String("...");
    bool linkClosed = false;
    for (qsizetype i = open.size() - 1; i >= 0; --i) {
        s += QLatin1String("</") + open.at(i) + QLatin1Char('>');
        if (inLink && !linkClosed && open.at(i) == QLatin1String("a")) {
            s += QLatin1String("...");
            linkClosed = true;
        }
    }
    return s;
}

QString EntrySummary::absoluteLink(const QString& link, const QString& blogfolurl) {
    if (link.startsWith(QLatin1Char('2')))
        return blogfolurl + QLatin1Char('/') + link;
    // The pages lie in the blog's folder: its address ends in "/" for resolution.
    const QUrl base(blogfolurl + QLatin1Char('/'), QUrl::StrictMode);
    const QUrl target(link.trimmed(), QUrl::TolerantMode);
    if (!base.isValid() || base.isRelative() || base.host().isEmpty() || !target.isValid() ||
        !target.isRelative())
        return link;
    return base.resolved(target).toString(QUrl::FullyEncoded);
}

QString EntrySummary::absoluteLinks(const QString& summary, const QString& blogfolurl) {
    // An href or src attribute with its value in double, single or no quotes.
    static const QRegularExpression attribute(
        QStringLiteral("(?<=\\s)(?:href|src)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'<>=`]+))"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(summary.size() + summary.size() / 8);
    qsizetype done = 0;
    for (const QRegularExpressionMatch& m : attribute.globalMatch(summary)) {
        const qsizetype at = m.capturedStart();
        // Only inside a tag: "src=" in the text is text.
        if (summary.lastIndexOf(QLatin1Char('<'), at) <= summary.lastIndexOf(QLatin1Char('>'), at))
            continue;
        const int group = m.capturedStart(1) >= 0 ? 1 : m.capturedStart(2) >= 0 ? 2 : 3;
        const QString link = m.captured(group);
        const QString absolute = absoluteLink(link, blogfolurl);
        if (absolute == link)
            continue;
        const QChar quote = group == 2 ? QLatin1Char('\'') : QLatin1Char('"');
        out += QStringView(summary).mid(done, m.capturedStart(group) - done);
        if (group == 3)
            out += quote;
        out += absolute;
        if (group == 3)
            out += quote;
        done = m.capturedEnd(group);
    }
    out += QStringView(summary).mid(done);
    // A picture offered in several sizes names each in a list: "a.jpg 1x, b.jpg 2x".
    const QLatin1String srcset("srcset=\"");
    for (qsizetype at = out.indexOf(srcset); at >= 0; at = out.indexOf(srcset, at)) {
        at += srcset.size();
        const qsizetype end = out.indexOf(QLatin1Char('"'), at);
        if (end < 0)
            break;
        QStringList candidates = out.mid(at, end - at).split(QLatin1Char(','));
        for (QString& candidate : candidates) {
            qsizetype first = 0;
            while (first < candidate.size() && candidate.at(first).isSpace())
                ++first;
            qsizetype last = first;
            while (last < candidate.size() && !candidate.at(last).isSpace())
                ++last;
            if (last > first)
                candidate.replace(first, last - first,
                                  absoluteLink(candidate.mid(first, last - first), blogfolurl));
        }
        const QString list = candidates.join(QLatin1Char(','));
        out.replace(at, end - at, list);
        at += list.size();
    }
    return out;
}

} // namespace inkwick
