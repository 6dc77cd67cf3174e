// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/Sitemap.h"

#include "publish/FrontPage.h"

#include <QRegularExpression>
#include <QUrl>

namespace inkwick {

namespace {

// Builds the sitemap from the blog's address and its page names, taking the dates of unchanged
// pages from the sitemap it replaces. text() first reads the old file through days(), then writes
// one entry for the index page and one for each month page. Entries are matched with their old
// dates by address in escaped form, so the pattern in days() and the line text() writes have to
// change together.
const QLatin1String crlf("\r\n");

// The ampersand goes first; done last, it would turn a "&lt;" just made into "&amp;lt;".
QString xmlText(QString text) {
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    return text;
}

// The page's full address, percent-encoded as the protocol asks; an empty leaf is the folder.
QString addressOf(const QString& blogfolurl, const QString& leaf) {
    QUrl page;
    page.setPath(leaf, QUrl::DecodedMode); // a "#" or "?" in a file name is part of the name
    // The added slash makes the blog's folder the base; without it, resolving would put the leaf
    // in place of the folder's last segment.
    return QUrl(blogfolurl + QLatin1Char('/')).resolved(page).toString(QUrl::FullyEncoded);
}

} // namespace

bool Sitemap::hasAddress(const PublicValues& values) {
    const QUrl url(values.blogfolurl, QUrl::TolerantMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QList<std::pair<QString, QString>> Sitemap::days(const QByteArray& old) {
    static const QRegularExpression url(
        QStringLiteral("<url><loc>([^<]*)</loc><lastmod>([0-9-]{10})</lastmod></url>"));
    QList<std::pair<QString, QString>> out;
    for (const QRegularExpressionMatch& m : url.globalMatch(QString::fromUtf8(old)))
        out.append({m.captured(1), m.captured(2)});
    return out;
}

std::optional<QByteArray> Sitemap::text(const PublicValues& values, const QStringList& monthPages,
                                        const QStringList& changed, const QDate& today,
                                        const QByteArray& old) {
    if (!hasAddress(values))
        return std::nullopt;
    const QList<std::pair<QString, QString>> before = days(old);
    const QString todayText = today.toString(Qt::ISODate);
    QString out;
    out += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + crlf;
    out += QLatin1String("<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">") + crlf;
    const auto url = [&](const QString& leaf, const QString& file) {
        const QString loc = xmlText(addressOf(values.blogfolurl, leaf));
        QString day = todayText;
        // Change is judged by file name, not address, because the front page may be listed as the
        // bare folder. If the old sitemap names an address twice, the later day wins.
        if (!changed.contains(file)) {
            for (const auto& [address, when] : before) {
                if (address == loc)
                    day = when;
            }
        }
        out += QLatin1String("  <url><loc>") + loc + QLatin1String("</loc><lastmod>") + day +
               QLatin1String("</lastmod></url>") + crlf;
    };
    const QString index = values.indx + QLatin1Char('.') + values.ext;
    url(FrontPage::address(values) == QLatin1String(".") ? QString() : index, index);
    for (const QString& page : monthPages)
        url(page, page);
    out += QLatin1String("</urlset>") + crlf;
    return out.toUtf8();
}

} // namespace inkwick
