// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishContext.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace inkwick {

class StagedFolder;

// Pages for hosts without PHP. When the extension is not php, the header, the month
// navigation and the footer are written into every page between markers of our own,
// where a PHP page has its include lines:
//
//     <!--inkwick:header-->               <?php include ... 'header.' ... ?>
//     ...the header...          instead of
//     <!--/inkwick:header-->
//
// and the same with "nav" (blognav.htm) and "footer". Only what stands between the markers
// is ever rewritten, so a page edited by hand keeps its edits elsewhere. The current month's
// redirect page becomes a plain page that refreshes to the index page.
class StaticPages {
public:
    enum class Part { Header, Nav, Footer };
    // What goes between the markers of each part.
    struct Parts {
        QString header;
        QString nav;
        QString footer;
        bool operator==(const Parts&) const = default;
    };
    using Renames = QList<QPair<QString, QString>>; // former leaf, new leaf

    explicit StaticPages(PublishContext& context);

    // Pages are static for every extension but php (in any case).
    static bool isStatic(const QString& ext);

    static QString beginMarker(Part part);
    static QString endMarker(Part part);

    // The page with every include line of a part, and every marked block, holding the part
    // between markers. A page with neither stays as it is.
    static QString toStatic(const QString& page, const Parts& parts);
    // The page with every marked block back to its include line: the line the index template
    // uses for that part, or the shipped one when the template has none.
    static QString toPhp(const QString& page, const QString& indexTemplate);
    // A static redirect page from the filled redirect template: its PHP taken out and a
    // canonical link added; a template that leaves no refresh behind gets a page of our own.
    static QString staticRedirect(const QString& redirectPage, const QString& indexPage,
                                  const QString& canonical);
    // Links to renamed pages follow them: a leaf that stands as an address, or its last
    // part ("2026_11.php", ".../2026_11.php#day", "2026_11.php?x"), takes the new name.
    static QString renameLinks(const QString& text, const Renames& renames);

    // The parts as the blog folder's templates and month pages give them once the change
    // staged in `folder` is made.
    Parts currentParts(const StagedFolder& folder) const;

    // Every month page and the index page brought to the form the extension asks for, with
    // links to renamed pages following them; each page that changes is staged and listed.
    // Options call it after an extension change, a changed title or the icon switched.
    void bringUpToDate(StagedFolder& folder, const Renames& renames = {});
    // The links of "blogpreview.htm" and of the feed as `folder` holds it (items and their
    // text) follow renamed pages; each is staged and listed when it changes.
    void renameFeedLinks(StagedFolder& folder, const Renames& renames);

private:
    PublishContext& m_context;
};

} // namespace inkwick
