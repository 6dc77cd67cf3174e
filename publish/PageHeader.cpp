// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/PageHeader.h"

#include "core/PageText.h"
#include "core/TextFile.h"

namespace inkwick {

PageHeader::PageHeader(PublishContext& context) : m_context(context) {}

QString PageHeader::feedIconBlock() {
    return QStringLiteral("<p class=\"feed-link\"><a href=\"rss.xml\"><img src=\"rss.png\" "
                          "alt=\"Subscribe\"> Subscribe</a></p>");
}

QString PageHeader::headerText(const QString& headerTemplate) const {
    static const QLatin1String open("<!--rssicon-->");
    static const QLatin1String close("<!--/rssicon-->");
    QString header = headerTemplate;
    header.replace(QLatin1String("{rsstitle}"), toPageText(m_context.values.rsstitle));
    const qsizetype p = header.indexOf(open);
    if (p < 0)
        return header;
    // The closing marker is looked for behind the opening one, so that a template with
    // the two the wrong way round is left as it is rather than having text repeated.
    const qsizetype q = header.indexOf(close, p + open.size());
    if (q < 0)
        return header;
    return header.left(p + open.size()) + (m_context.values.rssshow ? feedIconBlock() : QString()) +
           header.mid(q);
}

void PageHeader::GenHeader() {
    const PublicValues& v = m_context.values;
    const QString header = QStringLiteral("header.") + v.ext;
    WriteFileContents(
        headerText(QString::fromLatin1(v.readBlogFile(QStringLiteral("~header.php")))),
        v.blogTarget(header), m_context.files);
    m_context.uploads.FTP(header);

    const QString footer = QStringLiteral("footer.") + v.ext;
    CopyFileContents(v.blogFile(QStringLiteral("~footer.php")), v.blogTarget(footer),
                     m_context.files);
    m_context.uploads.FTP(footer);
}

} // namespace inkwick
