// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/PreviewPage.h"

#include "core/FileError.h"
#include "core/PageText.h"
#include "core/TextFile.h"
#include "publish/EntryShape.h"

#include <QFile>
#include <QUrl>

namespace inkwick {

namespace {

// A style sheet named by its path becomes a file address, so that spaces, "#" and "%"
// in the path still lead to it; anything else (an address, nothing) is used as it is.
QString styleSheetAddress(const QString& css) {
    if (css.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(css).toString(QUrl::FullyEncoded);
    return css;
}

} // namespace

PreviewPage::PreviewPage(PublishContext& context) : m_context(context) {}

QString PreviewPage::fileName() const {
    return m_context.values.blogFile(leafName());
}

QString PreviewPage::text(const QString& entry, const PublishedEntry* inPlace) const {
    if (inPlace) {
        const PublicValues& v = m_context.values;
        try {
            const QString page = QString::fromLatin1(v.readBlogFile(inPlace->page));
            const EntryShape shape(
                QString::fromLatin1(v.readBlogFile(QStringLiteral("~blogentry.htm"))));
            for (const PublishedEntry& e : shape.find(page, inPlace->page, inPlace->month)) {
                if (e.anchor == inPlace->anchor && e.occurrence == inPlace->occurrence &&
                    e.editable())
                    return page.left(e.textFrom) + toPageText(entry) + page.mid(e.textTo);
            }
        } catch (const FileError&) {
            // The page cannot be read: the entry is shown on a page of its own.
        }
    }
    const SessionValues& s = m_context.session;
    const QLatin1String crlf("\r\n");
    // A doctype and a declared charset keep the browser out of quirks mode and make the
    // page read the same everywhere; the rest is the bare page the entry is judged by.
    QString page;
    page += QStringLiteral("<!DOCTYPE html>") + crlf;
    page += QStringLiteral("<html><head>") + crlf;
    page += QStringLiteral("<meta charset=\"utf-8\">") + crlf;
    page += QStringLiteral("<title>") + toPageText(s.blogmonthfull) +
            QStringLiteral(" - Blog</title>") + crlf;
    page += QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"") +
            toPageText(styleSheetAddress(styleSheet())) + QStringLiteral("\">") + crlf;
    page += QStringLiteral("</head>") + crlf;
    page += QStringLiteral("<body>") + crlf;
    page += QStringLiteral("<h3>") + toPageText(s.longdate) + QStringLiteral("</h3>") + crlf;
    page += toPageText(entry) + crlf;
    page += QStringLiteral("</body></html>");
    return page;
}

QString PreviewPage::styleSheet() const {
    const PublicValues& values = m_context.values;
    if (!values.css.trimmed().isEmpty() || values.blog.isEmpty())
        return values.css;
    // The published pages link the blog folder's own style sheet: without a preview style
    // sheet of its own, the preview looks like them.
    return values.blogFile(QStringLiteral("blog.css"));
}

void PreviewPage::write(const QString& entry, const PublishedEntry* inPlace) {
    WriteFileContents(text(entry, inPlace), m_context.values.blogTarget(leafName()));
}

void PreviewPage::remove() {
    QFile page(fileName());
    if (!page.exists())
        return; // deleted by hand while the preview was open
    if (!page.remove())
        throw FileError(fileName(), page.errorString());
}

} // namespace inkwick
