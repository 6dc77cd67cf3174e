// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/MonthNavigation.h"

#include "core/PageText.h"
#include "core/TextFile.h"
#include "publish/BlogFolder.h"
#include "publish/EntryDates.h"

#include <algorithm>

namespace inkwick {

namespace {

const QLatin1String crlf("\r\n");

bool isYear(QStringView text) {
    return text.size() == 4 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return c >= QLatin1Char('0') && c <= QLatin1Char('9');
           });
}

} // namespace

MonthNavigation::MonthNavigation(PublishContext& context) : m_context(context) {}

QString MonthNavigation::text(const QStringList& monthPages) const {
    QString year = m_context.session.blogmonth.left(4);
    QString nav;
    nav += QStringLiteral("<h4>") + toPageText(year) + QStringLiteral("</h4>") + crlf;
    nav += QStringLiteral("<p><a href=\".\">Current Month</a></p>") + crlf;
    // The newest page is the current month's own; "Current Month" stands for it.
    // Appended piece by piece: a blog of many years has hundreds of lines.
    nav.reserve(nav.size() + monthPages.size() * 48);
    for (qsizetype i = monthPages.size() - 2; i >= 0; --i) {
        const QString& leaf = monthPages.at(i);
        const QStringView first4 = QStringView(leaf).left(4);
        // Every year gets its heading, the early ones too.
        if (isYear(first4) && first4 != year) {
            nav.append(QLatin1String("<h4>")).append(first4).append(QLatin1String("</h4>"));
            nav.append(crlf);
            year = first4.toString();
        }
        nav.append(QLatin1String("<p><a href=\"")).append(toPageText(leaf));
        nav.append(QLatin1String("\">")).append(EntryDates::GetMonth(leaf.mid(5, 2)));
        nav.append(QLatin1String("</a></p>")).append(crlf);
    }
    return nav;
}

void MonthNavigation::blognav() {
    const QString leaf = QStringLiteral("blognav.htm");
    WriteFileContents(text(BlogFolder(m_context).monthPages()), m_context.values.blogTarget(leaf),
                      m_context.files);
    m_context.uploads.FTP(leaf);
}

} // namespace inkwick
