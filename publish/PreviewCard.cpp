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

#include <optional>
#include <utility>

namespace inkwick {

namespace {

// Builds the lines that describe a page to search engines and link previews and puts them between
// two markers in its head. indexCard() and monthCard() gather address, title, description and
// picture, lines() turns these into markup, and cardFor() joins the result with the place
// cardPlace() found. applied() then splices it in. A Card holds byte offsets, so it fits only the
// page bytes it was made from; without both markers there is no Card and the page stays as it is.
const QLatin1String crlf("\r\n");
const QLatin1String newEntryPlace("<!--New blog entry-->");

// Where the card goes: between the markers, both in <head>. Only the head is searched: an
// index page may be megabytes.
std::optional<std::pair<qsizetype, qsizetype>> cardPlace(const QByteArray& page) {
    const qsizetype head = page.indexOf("</head>");
    if (head < 0)
        return std::nullopt;
    const QByteArrayView inHead = QByteArrayView(page).first(head);
    const qsizetype open =
        inHead.indexOf(QByteArrayView(PreviewCard::opening.data(), PreviewCard::opening.size()));
    if (open < 0)
        return std::nullopt;
    const qsizetype from = open + PreviewCard::opening.size();
    const qsizetype close = inHead.sliced(from).indexOf(
        QByteArrayView(PreviewCard::closing.data(), PreviewCard::closing.size()));
    if (close < 0)
        return std::nullopt;
    // close counts from the end of the opening marker, not from the page's start: with that marker
    // ending at 120 and close at 30, the place is 120 to 150.
    return std::pair{from, from + close};
}

std::optional<PreviewCard::Card> cardFor(const QByteArray& page, const QString& lines) {
    const std::optional<std::pair<qsizetype, qsizetype>> place = cardPlace(page);
    if (!place)
        return std::nullopt;
    // The leading line break puts the first line below the opening marker; lines() ends each line
    // with its own, so the closing marker starts a new line too.
    return PreviewCard::Card{place->first, place->second, fileBytesOf(crlf + lines)};
}

// The text of the page's <title>, as the page writes it.
QString pageTitle(const QByteArray& page) {
    const qsizetype head = page.indexOf("</head>");
    const qsizetype open = page.indexOf("<title>");
    // A title element behind the head, as in an inline SVG, is not the page's own.
    if (open < 0 || (head >= 0 && open > head))
        return QString();
    const qsizetype close = page.indexOf("</title>", open);
    if (close < 0)
        return QString();
    return QString::fromLatin1(page.mid(open + 7, close - open - 7)).simplified();
}

QString addressOf(const PublicValues& values, const QString& leaf) {
    QUrl page;
    // DecodedMode takes the leaf literally, so a percent sign in it is encoded and not read as an
    // escape.
    page.setPath(leaf, QUrl::DecodedMode);
    // The added slash makes resolving append the leaf; without it the last folder in blogfolurl
    // would be replaced. An empty leaf gives the folder's own address.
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
        // A comment leaves group 2 empty and so gives a space, as a paragraph tag does: "one" and
        // "two" in neighbouring paragraphs become "one two".
        if (!inline_.match(m.captured(2)).hasMatch())
            text += QLatin1Char(' ');
        done = m.capturedEnd();
    }
    text += QStringView(html).mid(done);
    text = text.simplified();
    constexpr qsizetype most = 200;
    if (text.size() <= most)
        return text;
    // The search starts at index 200, the first character left out, so words that fill exactly 200
    // characters are kept whole. Without a space the text is cut at 200.
    const qsizetype space = text.lastIndexOf(QLatin1Char(' '), most);
    return text.left(space > 0 ? space : most) + QStringLiteral("...");
}

QString PreviewCard::firstPicture(const QString& html) {
    static const QRegularExpression img(
        QStringLiteral("<img\\s[^>]*?\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = img.match(html);
    for (int group = 1; group <= 3; ++group) {
        // Only one of the three ways to quote a value takes part in a match; the start of the
        // other groups is -1.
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
    // A picture may be linked relative to the blog's folder, which means nothing away from it, so
    // it is given only when the blog's address is known.
    if (addressed && !picture.isEmpty())
        out += meta("property", "og:image", EntrySummary::absoluteLink(picture, values.blogfolurl));
    return toPageText(out);
}

std::optional<PreviewCard::Card> PreviewCard::indexCard(const QByteArray& page,
                                                        const PublicValues& values,
                                                        const QString& newestEntry) {
    if (!cardPlace(page))
        return std::nullopt;
    const QString front = FrontPage::address(values);
    const QString index = values.indx + QLatin1Char('.') + values.ext;
    // A front page linked as "." gets the folder's address, not the index file's.
    const QString address = addressOf(values, front == QLatin1String(".") ? QString() : index);
    QString title = toPageText(values.rsstitle);
    if (title.trimmed().isEmpty())
        title = pageTitle(page);
    // As the feed describes the blog.
    const QString description = QStringLiteral("The latest entries of ") + title;
    return cardFor(page, lines(values, address, title, description, firstPicture(newestEntry)));
}

QString PreviewCard::newestEntry(const QByteArray& page) {
    const QByteArrayView place(newEntryPlace.data(), newEntryPlace.size());
    const qsizetype at = page.indexOf(place);
    if (at < 0)
        return QString();
    const QByteArrayView entries = QByteArrayView(page).sliced(at + place.size());
    // The newest entry reaches to its own end, or to the next entry or the end of the entries,
    // whichever comes first; the searches go no further than the first found.
    qsizetype end = entries.size();
    // Each search is confined to what the last one left: with the article's end at 900 and the
    // next marker at 400, end becomes 400 and the last search reads only those 400 bytes.
    for (const char* mark : {"</article>", "<!--New blog entry-->", "</main>"}) {
        const qsizetype found = entries.first(end).indexOf(QByteArrayView(mark));
        if (found >= 0)
            end = found;
    }
    return QString::fromLatin1(entries.first(end));
}

std::optional<PreviewCard::Card>
PreviewCard::monthCard(const QByteArray& page, const PublicValues& values, const QString& leaf) {
    if (!cardPlace(page))
        return std::nullopt;
    // A page without the place for new entries gives an empty text here, and so an empty
    // description and no picture.
    const QString newest = newestEntry(page);
    return cardFor(page, lines(values, addressOf(values, leaf), pageTitle(page), plainText(newest),
                               firstPicture(newest)));
}

QByteArray PreviewCard::applied(const QByteArray& page, const std::optional<Card>& card) {
    if (!card)
        return page;
    QByteArray out = page;
    // Replaces whatever stood between the markers, so a new card takes the place of an old one;
    // the markers stay for the next.
    out.replace(card->from, card->to - card->from, card->lines);
    return out;
}

QByteArray PreviewCard::forIndexPage(const QByteArray& page, const PublicValues& values,
                                     const QString& newestEntry) {
    return applied(page, indexCard(page, values, newestEntry));
}

QByteArray PreviewCard::forMonthPage(const QByteArray& page, const PublicValues& values,
                                     const QString& leaf) {
    return applied(page, monthCard(page, values, leaf));
}

} // namespace inkwick
