// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/PageHeader.h"

#include "core/PageText.h"
#include "core/TextFile.h"
#include "publish/FrontPage.h"

#include <optional>

namespace inkwick {

namespace {

const QLatin1String iconOpen("<!--rssicon-->");
const QLatin1String iconClose("<!--/rssicon-->");

// Where the icon block stands between its markers: the closing marker is looked for behind
// the opening one. Empty when either is missing.
struct Block {
    qsizetype from = -1; // just behind the opening marker
    qsizetype to = -1;   // at the closing marker
    bool found() const { return from >= 0; }
};

Block iconBlock(const QString& header) {
    const qsizetype p = header.indexOf(iconOpen);
    if (p < 0)
        return {};
    const qsizetype q = header.indexOf(iconClose, p + iconOpen.size());
    if (q < 0)
        return {};
    return {p + iconOpen.size(), q};
}

// The form of one of the two, when it is told by that one alone.
std::optional<PageHeader::IconForm> formOf(bool aligned, bool classed) {
    if (aligned == classed)
        return std::nullopt;
    return aligned ? PageHeader::IconForm::Aligned : PageHeader::IconForm::Class;
}

std::optional<PageHeader::IconForm> styledForm(const QString& css) {
    return formOf(css.contains(QLatin1String("p[align"), Qt::CaseInsensitive),
                  css.contains(QLatin1String(".feed-link"), Qt::CaseInsensitive));
}

std::optional<PageHeader::IconForm> blockForm(const QString& header) {
    const Block b = iconBlock(header);
    if (!b.found())
        return std::nullopt;
    const QStringView block = QStringView(header).sliced(b.from, b.to - b.from);
    return formOf(block.contains(QLatin1String("align="), Qt::CaseInsensitive),
                  block.contains(QLatin1String("feed-link"), Qt::CaseInsensitive));
}

} // namespace

PageHeader::PageHeader(PublishContext& context) : m_context(context) {}

QString PageHeader::feedIconBlock(IconForm form) {
    const QLatin1String paragraph = form == IconForm::Aligned
                                        ? QLatin1String("<p align=\"right\">")
                                        : QLatin1String("<p class=\"feed-link\">");
    return paragraph + QLatin1String("<a href=\"rss.xml\"><img src=\"rss.png\" alt=\"Subscribe\"> "
                                     "Subscribe</a></p>");
}

PageHeader::IconForm PageHeader::iconForm(const QString& headerTemplate) const {
    const PublicValues& v = m_context.values;
    // The style sheet is the writer's own and never replaced: the pages keep the markup it
    // was written for.
    if (const auto form =
            styledForm(QString::fromLatin1(v.readBlogFile(QStringLiteral("blog.css")))))
        return *form;
    if (const auto form = blockForm(headerTemplate))
        return *form;
    const QString header = QStringLiteral("header.") + v.ext;
    if (const auto form = blockForm(QString::fromLatin1(v.readBlogFile(header))))
        return *form;
    return IconForm::Class;
}

QString PageHeader::headerText(const QString& headerTemplate) const {
    QString header = headerTemplate;
    header.replace(QLatin1String("{rsstitle}"), toPageText(m_context.values.rsstitle));
    // A template with the markers the wrong way round, or one missing, is left as it is
    // rather than having text repeated.
    const Block b = iconBlock(header);
    if (b.found()) {
        const QString icon =
            m_context.values.rssshow ? feedIconBlock(iconForm(headerTemplate)) : QString();
        header = header.left(b.from) + icon + header.mid(b.to);
    }
    return FrontPage::linked(header, m_context.values);
}

void PageHeader::GenHeader() {
    const PublicValues& v = m_context.values;
    const QString header = QStringLiteral("header.") + v.ext;
    WriteFileContents(
        headerText(QString::fromLatin1(v.readBlogFile(QStringLiteral("~header.php")))),
        v.blogTarget(header), m_context.files);
    m_context.uploads.add(header);

    const QString footer = QStringLiteral("footer.") + v.ext;
    CopyFileContents(v.blogFile(QStringLiteral("~footer.php")), v.blogTarget(footer),
                     m_context.files);
    m_context.uploads.add(footer);
}

} // namespace inkwick
