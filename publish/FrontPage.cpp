// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/FrontPage.h"

#include "core/HtmlAttribute.h"
#include "core/PageText.h"
#include "publish/StaticPages.h"

#include <QRegularExpression>

namespace inkwick {

// Rewrites links to the blog's folder into links to the index page where the pages are static and
// that page is not "index.html". linked() asks address() first and hands the text back untouched
// when the answer is ".". For static pages with indx "home" and ext "htm" the target is
// "home.htm".
QString FrontPage::address(const PublicValues& values) {
    const QString index = values.indx + QLatin1Char('.') + values.ext;
    if (!StaticPages::isStatic(values.ext) || index == QLatin1String("index.html"))
        return QStringLiteral(".");
    return htmlAttribute(toPageText(index));
}

QString FrontPage::linked(const QString& html, const PublicValues& values) {
    const QString front = address(values);
    if (front == QLatin1String("."))
        return html;
    static const QRegularExpression folderLink(QStringLiteral("\\bhref\\s*=\\s*([\"'])\\.\\/?\\1"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    for (auto it = folderLink.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString quote = m.captured(1);
        // Copies up to and including the opening quote, so the attribute keeps its own spelling.
        out += QStringView(html).mid(from, m.capturedStart(1) + 1 - from);
        // An apostrophe in the name would end a value held in single quotes.
        out += quote == QLatin1String("'") ? QString(front).replace(quote, QLatin1String("&#39;"))
                                           : front;
        out += quote;
        from = m.capturedEnd();
    }
    if (from == 0)
        return html;
    out += QStringView(html).mid(from);
    return out;
}

} // namespace inkwick
