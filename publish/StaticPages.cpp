// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/StaticPages.h"

#include "core/PageText.h"
#include "core/TextFile.h"
#include "publish/BlogFolder.h"
#include "publish/FrontPage.h"
#include "publish/MonthNavigation.h"
#include "publish/PageHeader.h"
#include "publish/RssFeed.h"
#include "publish/StagedFolder.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace inkwick {

namespace {

// Converts blog pages between a PHP form, which pulls in header, navigation and footer through
// include lines, and a static form, which holds their text between marker comments.
// bringUpToDate() drives this for the month pages and the index page: it renames links, then fills
// the blocks or turns them back into include lines. The markers are what makes the way back
// possible, and they let a static page be refilled later. Pages are read from and written to a
// StagedFolder, so renames and templates have to be staged before these methods run.
const QLatin1String crlf("\r\n");

constexpr StaticPages::Part allParts[] = {StaticPages::Part::Header, StaticPages::Part::Nav,
                                          StaticPages::Part::Footer};

// These names are part of the markers in pages already written; under a changed name
// replaceBlocks() would no longer find those blocks.
QLatin1String nameOf(StaticPages::Part part) {
    switch (part) {
    case StaticPages::Part::Header:
        return QLatin1String("header");
    case StaticPages::Part::Nav:
        return QLatin1String("nav");
    case StaticPages::Part::Footer:
        break;
    }
    return QLatin1String("footer");
}

// The file an include line names tells its part.
QString includedFile(StaticPages::Part part) {
    // The pattern stops at the dot, so it takes 'header.php' as well as '/header.' followed by a
    // pathinfo() call for the extension.
    switch (part) {
    case StaticPages::Part::Header:
        return QStringLiteral("header\\.");
    case StaticPages::Part::Nav:
        return QStringLiteral("blognav\\.htm");
    case StaticPages::Part::Footer:
        break;
    }
    return QStringLiteral("footer\\.");
}

// The groups are non-capturing on purpose of the replacement in toStatic(): with no captures, a
// "\1" in a header or footer is inserted as it stands and not read as a back reference.
const QRegularExpression& includeLine(StaticPages::Part part) {
    static const auto make = [](StaticPages::Part p) {
        // One line: an include that lost its "?>" must not run on to a later one and take
        // the entries between them along.
        return QRegularExpression(
            QStringLiteral("<\\?php[ \\t]+(?:include|require)(?:_once)?\\b[^?\\r\\n]*") +
            includedFile(p) + QStringLiteral("[^?\\r\\n]*\\?>"));
    };
    static const QRegularExpression lines[] = {make(allParts[0]), make(allParts[1]),
                                               make(allParts[2])};
    // The part's value is the index, so the table, and with it allParts, must keep the order of
    // the enum.
    return lines[static_cast<int>(part)];
}

// The include lines of the shipped index template.
QString shippedIncludeLine(StaticPages::Part part) {
    switch (part) {
    case StaticPages::Part::Header:
        return QStringLiteral(
            "<?php include __DIR__ . '/header.' . pathinfo(__FILE__, PATHINFO_EXTENSION); ?>");
    case StaticPages::Part::Nav:
        return QStringLiteral("<?php include __DIR__ . '/blognav.htm'; ?>");
    case StaticPages::Part::Footer:
        break;
    }
    return QStringLiteral(
        "<?php include __DIR__ . '/footer.' . pathinfo(__FILE__, PATHINFO_EXTENSION); ?>");
}

const QString& contentOf(const StaticPages::Parts& parts, StaticPages::Part part) {
    switch (part) {
    case StaticPages::Part::Header:
        return parts.header;
    case StaticPages::Part::Nav:
        return parts.nav;
    case StaticPages::Part::Footer:
        break;
    }
    return parts.footer;
}

// The end marker gets a line of its own: content "x" becomes begin marker, CRLF, "x", CRLF, end
// marker. Content that already ends in a newline gets no second one, and empty content leaves the
// two markers on adjoining lines.
QString block(StaticPages::Part part, const QString& content) {
    QString text = StaticPages::beginMarker(part) + crlf + content;
    if (!content.isEmpty() && !content.endsWith(QLatin1Char('\n')))
        text += crlf;
    return text + StaticPages::endMarker(part);
}

// Replaces every marked block of the part (markers included) with `with`. A begin marker
// without its end is left as it stands.
QString replaceBlocks(const QString& page, StaticPages::Part part, const QString& with) {
    const QString begin = StaticPages::beginMarker(part);
    const QString end = StaticPages::endMarker(part);
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype b = page.indexOf(begin, from);
        if (b < 0)
            break;
        // The search for the end starts behind the begin marker, so a stray end marker before it
        // is not paired with it.
        const qsizetype e = page.indexOf(end, b + begin.size());
        if (e < 0)
            break;
        out += QStringView(page).mid(from, b - from);
        out += with;
        from = e + end.size();
    }
    // `from` moves past zero only when a block was replaced, so zero means the page has none.
    if (from == 0)
        return page;
    out += QStringView(page).mid(from);
    return out;
}

bool isAddressEdge(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('/') ||
           c == QLatin1Char('=') || c == QLatin1Char('>');
}

bool isAddressEnd(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('#') ||
           c == QLatin1Char('?') || c == QLatin1Char('<');
}

} // namespace

StaticPages::StaticPages(PublishContext& context) : m_context(context) {}

// Every extension but "php", in any case, counts as static, an empty one included.
bool StaticPages::isStatic(const QString& ext) {
    return ext.compare(QLatin1String("php"), Qt::CaseInsensitive) != 0;
}

QString StaticPages::beginMarker(Part part) {
    return QStringLiteral("<!--inkwick:") + nameOf(part) + QStringLiteral("-->");
}

QString StaticPages::endMarker(Part part) {
    return QStringLiteral("<!--/inkwick:") + nameOf(part) + QStringLiteral("-->");
}

QString StaticPages::toStatic(const QString& page, const Parts& parts) {
    QString text = page;
    // Taken from the page as it came, before any part is filled in, so PHP code brought in by a
    // part does not switch the include search on.
    const bool hasPhp = text.contains(QLatin1String("<?php"));
    for (const Part part : allParts) {
        const QString filled = block(part, contentOf(parts, part));
        // Blocks from an earlier run are refilled and include lines are turned into blocks, so a
        // page in either form, or a mix of both, ends up with current text.
        text = replaceBlocks(text, part, filled);
        if (hasPhp)
            text.replace(includeLine(part), filled);
    }
    return text;
}

QString StaticPages::toPhp(const QString& page, const QString& indexTemplate) {
    QString text = page;
    for (const Part part : allParts) {
        // The include line is copied from the blog's own index template, so a changed form of it
        // is kept; the shipped line steps in when the template has none for the part.
        const QRegularExpressionMatch m = includeLine(part).match(indexTemplate);
        text = replaceBlocks(text, part, m.hasMatch() ? m.captured() : shippedIncludeLine(part));
    }
    return text;
}

QString StaticPages::staticRedirect(const QString& redirectPage, const QString& indexPage,
                                    const QString& canonical) {
    // The "$" branch also takes out a PHP block that is never closed. The line break after "?>"
    // goes along, so no blank line stays behind.
    static const QRegularExpression php(QStringLiteral("<\\?php.*?(\\?>(\\r?\\n)?|$)"),
                                        QRegularExpression::DotMatchesEverythingOption);
    QString page = redirectPage;
    page.remove(php);
    const QString canonicalLink =
        QStringLiteral("<link rel=\"canonical\" href=\"") + canonical + QStringLiteral("\">");
    // A page that redirected through PHP alone has nothing left to redirect with once its code is
    // gone, so a complete page with a refresh is built in its place.
    if (!page.contains(QLatin1String("http-equiv=\"refresh\""), Qt::CaseInsensitive)) {
        return QStringLiteral("<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n"
                              "<meta charset=\"utf-8\">\r\n"
                              "<meta http-equiv=\"refresh\" content=\"0; url=") +
               indexPage + QStringLiteral("\">\r\n<title>This month</title>\r\n") + canonicalLink +
               QStringLiteral("\r\n</head>\r\n<body>\r\n<p>This month's entries are on the "
                              "<a href=\"") +
               indexPage + QStringLiteral("\">front page</a>.</p>\r\n</body>\r\n</html>\r\n");
    }
    if (!page.contains(QLatin1String("rel=\"canonical\""), Qt::CaseInsensitive)) {
        // A page without "</head>" is returned without the canonical link.
        const qsizetype head = page.indexOf(QLatin1String("</head>"), 0, Qt::CaseInsensitive);
        if (head >= 0)
            page.insert(head, canonicalLink + crlf);
    }
    return page;
}

// A name is replaced only where it stands as the end of an address, with a fitting character on
// both sides. For "2026_11.php", href="2026_11.php#a" is changed, but "x2026_11.php" and a mention
// in running text between spaces are not. The renames run in order over the same text, so a later
// one can change the result of an earlier one.
QString StaticPages::renameLinks(const QString& text, const Renames& renames) {
    QString out = text;
    for (const auto& [from, to] : renames) {
        if (from.isEmpty() || from == to)
            continue;
        qsizetype at = 0;
        while ((at = out.indexOf(from, at)) >= 0) {
            const qsizetype after = at + from.size();
            const bool starts = at > 0 && isAddressEdge(out.at(at - 1));
            const bool ends = after < out.size() && isAddressEnd(out.at(after));
            if (starts && ends) {
                out.replace(at, from.size(), to);
                // The search goes on behind the new name, so a rename never works on its own
                // result.
                at += to.size();
            } else {
                at = after;
            }
        }
    }
    return out;
}

// The navigation is made from the folder's future pages, so it links renamed pages under their new
// names. A template that is neither staged nor on disk reads as empty and gives its part no text
// to start from.
StaticPages::Parts StaticPages::currentParts(const StagedFolder& folder) const {
    Parts parts;
    parts.header = PageHeader(m_context).headerText(folder.text(QStringLiteral("~header.php")));
    parts.nav = MonthNavigation(m_context).text(folder.monthPages());
    parts.footer = FrontPage::linked(folder.text(QStringLiteral("~footer.php")), m_context.values);
    return parts;
}

// The extension in m_context decides the target form and which pages are found, so it must already
// be the new one when this is called.
void StaticPages::bringUpToDate(StagedFolder& folder, const Renames& renames) {
    const PublicValues& v = m_context.values;
    const bool toStaticForm = isStatic(v.ext);
    // The parts are the same for all pages and are made once; the PHP form needs none.
    const Parts parts = toStaticForm ? currentParts(folder) : Parts{};
    const QString indexTemplate = folder.text(QStringLiteral("~index.php"));
    QStringList pages = folder.monthPages();
    const QString index = BlogFolder(m_context).indexPage();
    if (folder.exists(index))
        pages.append(index);
    for (const QString& leaf : pages) {
        const QString text = folder.text(leaf);
        // Links are renamed before the parts go in, so the renames do not touch the freshly made
        // header, navigation and footer.
        QString updated = renameLinks(text, renames);
        updated = toStaticForm ? toStatic(updated, parts) : toPhp(updated, indexTemplate);
        // A page that comes out the same is not staged and so is not listed for upload.
        if (updated != text)
            folder.write(leaf, fileBytesOf(updated));
    }
}

// Only links change here; neither file takes marked blocks, so toStatic() and toPhp() are left
// out.
void StaticPages::renameFeedLinks(StagedFolder& folder, const Renames& renames) {
    // The latest entry's shortened copy is the feed's newest item as a page of its own.
    for (const QString& leaf : {RssFeed::leafName(), QStringLiteral("blogpreview.htm")}) {
        if (!folder.exists(leaf))
            continue;
        const QString text = folder.text(leaf);
        const QString updated = renameLinks(text, renames);
        if (updated != text)
            folder.write(leaf, fileBytesOf(updated));
    }
}

} // namespace inkwick
