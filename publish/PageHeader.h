// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishContext.h"

#include <QString>

namespace inkwick {

// The shared page header and footer: "header." + ext from "~header.php" with the feed
// title and the feed icon block, "footer." + ext copied from "~footer.php".
class PageHeader {
public:
    // How the feed icon block is marked up. Blogs begun with the first templates have a
    // right-aligned paragraph, which their own blog.css styles as ".site-header p[align]";
    // the present templates give it a class.
    enum class IconForm { Class, Aligned };

    explicit PageHeader(PublishContext& context);

    // The "Subscribe" paragraph linking rss.xml around rss.png.
    static QString feedIconBlock(IconForm form = IconForm::Class);

    // The form the blog's header keeps: the one its blog.css styles; when that tells
    // neither, the one the header template's icon block has, then the last header's;
    // the class form for a blog that has none of them.
    IconForm iconForm(const QString& headerTemplate) const;

    // The header text made from a header template. Links to the front page follow the
    // index page name in the static form.
    QString headerText(const QString& headerTemplate) const;

    // Writes and lists "header." + ext, copies and lists "footer." + ext.
    // Throws FileError when a file cannot be read or written.
    void GenHeader();

private:
    PublishContext& m_context;
};

} // namespace inkwick
