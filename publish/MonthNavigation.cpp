// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/MonthNavigation.h"

#include "core/PageText.h"
#include "core/TextFile.h"
#include "publish/BlogFolder.h"
#include "publish/EntryDates.h"
#include "publish/FrontPage.h"

#include <algorithm>

namespace inkwick {

namespace {

bool isYear(QStringView text) {
    return text.size() == 4 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return c >= QLatin1Char('0') && c <= QLatin1Char('9');
           });
}

// Printable ASCII: what toPageText gives back as it is.
bool isPlain(QStringView text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

// The navigation written straight into one string: a blog of many years has hundreds of
// lines, and a new month rebuilds them all.
class NavigationWriter {
public:
    explicit NavigationWriter(qsizetype expected) {
        m_text.resize(expected);
        m_at = m_text.data();
        m_end = m_at + m_text.size();
    }

    NavigationWriter& operator<<(QLatin1StringView part) {
        QChar* out = room(part.size());
        for (const char c : part)
            *out++ = QLatin1Char(c);
        return *this;
    }
    NavigationWriter& operator<<(QStringView part) {
        std::copy(part.begin(), part.end(), room(part.size()));
        return *this;
    }
    QString take() {
        m_text.truncate(m_at - m_text.constData());
        return std::move(m_text);
    }

private:
    // Where the next n characters go.
    QChar* room(qsizetype n) {
        if (m_end - m_at < n)
            grow(n);
        QChar* at = m_at;
        m_at += n;
        return at;
    }
    void grow(qsizetype n) {
        const qsizetype used = m_at - m_text.constData();
        m_text.resize(std::max(m_text.size() * 2, used + n));
        m_at = m_text.data() + used;
        m_end = m_text.data() + m_text.size();
    }

    QString m_text;
    QChar* m_at = nullptr;
    QChar* m_end = nullptr;
};

const QLatin1StringView crlf("\r\n");
const QLatin1StringView headingStart("<h4>");
const QLatin1StringView headingEnd("</h4>\r\n");
const QLatin1StringView linkStart("<p><a href=\"");
const QLatin1StringView linkMiddle("\">");
const QLatin1StringView linkEnd("</a></p>\r\n");
// A line with its year's heading, as month pages are named.
constexpr qsizetype usualLine = 64;

} // namespace

MonthNavigation::MonthNavigation(PublishContext& context) : m_context(context) {}

QString MonthNavigation::text(const QStringList& monthPages) const {
    QStringView year = QStringView(m_context.session.blogmonth).left(4);
    const QString firstYear = toPageText(year.toString());
    NavigationWriter nav(firstYear.size() + (monthPages.size() + 1) * usualLine);
    nav << headingStart << firstYear << headingEnd;
    // The front page: "." where the host serves the index page for the folder.
    nav << linkStart << FrontPage::address(m_context.values)
        << QLatin1StringView("\">Current Month</a></p>") << crlf;
    // The newest page is the current month's own; "Current Month" stands for it.
    for (qsizetype i = monthPages.size() - 2; i >= 0; --i) {
        const QString& leaf = monthPages.at(i);
        // Month pages are plain ASCII; any other name is made so.
        const bool plain = isPlain(leaf);
        const QString link = plain ? QString() : toPageText(leaf);
        const QStringView href = plain ? QStringView(leaf) : QStringView(link);
        const QStringView first4 = QStringView(leaf).left(4);
        // Every year gets its heading, the early ones too.
        if (isYear(first4) && first4 != year) {
            nav << headingStart << first4 << headingEnd;
            year = first4;
        }
        nav << linkStart << href << linkMiddle << EntryDates::GetMonth(QStringView(leaf).mid(5, 2))
            << linkEnd;
    }
    return nav.take();
}

void MonthNavigation::blognav() {
    const QString leaf = QStringLiteral("blognav.htm");
    WriteFileContents(text(BlogFolder(m_context).monthPages()), m_context.values.blogTarget(leaf),
                      m_context.files);
    m_context.uploads.add(leaf);
}

} // namespace inkwick
