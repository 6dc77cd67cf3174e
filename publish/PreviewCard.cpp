// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/PreviewCard.h"

#include "core/FileBytes.h"
#include "core/HtmlAttribute.h"
#include "core/PageText.h"
#include "core/TextFile.h"
#include "publish/EntrySummary.h"
#include "publish/FrontPage.h"
#include "publish/Sitemap.h"

#include <QRegularExpression>
#include <QUrl>

namespace inkwick {

namespace {

const QLatin1String crlf("\r\n");
const QLatin1String newEntryPlace("<!--New blog entry-->");

// The page with the card between its markers in <head>; as it is without both markers there.
QByteArray withCard(const QByteArray& page, const QString& card) {
    const qsizetype head = page.indexOf("</head>");
    const qsizetype open =
        page.indexOf(QByteArrayView(PreviewCard::opening.data(), PreviewCard::opening.size()));
    if (head < 0 || open < 0 || open > head)
        return page;
    const qsizetype from = open + PreviewCard::opening.size();
    const qsizetype close = page.indexOf(
        QByteArrayView(PreviewCard::closing.data(), PreviewCard::closing.size()), from);
    if (close < 0 || close > head)
        return page;
    QByteArray out = page;
    out.replace(from, close - from, fileBytesOf(crlf + card));
    return out;
}

// The text of the page's <title>, as the page writes it.
QString pageTitle(const QString& page) {
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::DotMatchesEverythingOption |
                                              QRegularExpression::CaseInsensitiveOption);
    return title.match(page).captured(1).simplified();
}

QString addressOf(const PublicValues& values, const QString& leaf) {
    QUrl page;
    page.setPath(leaf, QUrl::DecodedMode);
    return QUrl(values.blogfolurl + QLatin1Char('/')).resolved(page).toString(QUrl::FullyEncoded);
}

} // namespace

QString PreviewCard::plainText(const QString& html) {
    // Tags within a line of text join what they stand between ("5<sup>th</sup>"); the others,
    // and comments, part words.
    static const QRegularExpression markup(
        QStringLiteral("<!--.*?-->|<(/?)([A-Za-z][A-Za-z0-9]*)?[^>]*>"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression inline_(
        QStringLiteral("^(a|abbr|b|bdi|bdo|cite|code|data|del|dfn|em|font|i|ins|kbd|mark|q|s|samp|"
                       "small|span|strike|strong|sub|sup|time|tt|u|var)$"),
        QRegularExpression::CaseInsensitiveOption);
    QString text;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& m : markup.globalMatch(html)) {
        text += QStringView(html).mid(done, m.capturedStart() - done);
        if (!inline_.match(m.captured(2)).hasMatch())
            text += QLatin1Char(' ');
        done = m.capturedEnd();
    }
    text += QStringView(html).mid(done);
    text = text.simplified();
    constexpr qsizetype most = 200;
    if (text.size() <= most)
        return text;
    const qsizetype space = text.lastIndexOf(QLatin1Char(' '), most);
    return text.left(space > 0 ? space : most) + QStringLiteral("...");
}

QString PreviewCard::firstPicture(const QString& html) {
    static const QRegularExpression img(
        QStringLiteral("<img\\s[^>]*?\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = img.match(html);
    for (int group = 1; group <= 3; ++group) {
        if (m.capturedStart(group) >= 0)
            return m.captured(group);
    }
    return QString();
}

QString PreviewCard::lines(const PublicValues& values, const QString& address, const QString& title,
                           const QString& description, const QString& picture) {
    const auto meta = [](const char* attribute, const char* name, const QString& content) {
        return QStringLiteral("<meta %1=\"%2\" content=\"%3\">")
                   .arg(QLatin1String(attribute), QLatin1String(name), htmlAttribute(content)) +
               crlf;
    };
    const bool addressed = Sitemap::hasAddress(values);
    QString out;
    out += meta("name", "description", description);
    if (addressed)
        out += QStringLiteral("<link rel=\"canonical\" href=\"%1\">").arg(htmlAttribute(address)) +
               crlf;
    out += meta("property", "og:title", title);
    out += meta("property", "og:type", "website");
    if (addressed)
        out += meta("property", "og:url", address);
    out += meta("property", "og:description", description);
    if (addressed && !picture.isEmpty())
        out += meta("property", "og:image", EntrySummary::absoluteLink(picture, values.blogfolurl));
    return toPageText(out);
}

QByteArray PreviewCard::forIndexPage(const QByteArray& page, const PublicValues& values,
                                     const QString& newestEntry) {
    const QString front = FrontPage::address(values);
    const QString index = values.indx + QLatin1Char('.') + values.ext;
    const QString address = addressOf(values, front == QLatin1String(".") ? QString() : index);
    QString title = toPageText(values.rsstitle);
    if (title.trimmed().isEmpty())
        title = pageTitle(QString::fromLatin1(page));
    // As the feed describes the blog.
    const QString description = QStringLiteral("The latest entries of ") + title;
    return withCard(page, lines(values, address, title, description, firstPicture(newestEntry)));
}

QString PreviewCard::newestEntry(const QString& page) {
    const qsizetype place = page.indexOf(newEntryPlace);
    if (place < 0)
        return QString();
    const QString entries = page.mid(place + newEntryPlace.size());
    // The newest entry reaches to its own end, or to the next entry or the end of the entries.
    static const QRegularExpression nextEntry(
        QStringLiteral("</article>|<!--New blog entry-->|</main>"));
    const QRegularExpressionMatch end = nextEntry.match(entries);
    return end.hasMatch() ? entries.left(end.capturedStart()) : entries;
}

QByteArray PreviewCard::forMonthPage(const QByteArray& page, const PublicValues& values,
                                     const QString& leaf) {
    const QString text = QString::fromLatin1(page);
    const QString newest = newestEntry(text);
    return withCard(page, lines(values, addressOf(values, leaf), pageTitle(text), plainText(newest),
                                firstPicture(newest)));
}

} // namespace inkwick
