// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishContext.h"

#include <QString>

namespace inkwick {

// The shared page header and footer: "header." + ext from "~header.php" with the feed
// title and the feed icon block, "footer." + ext copied from "~footer.php".
class PageHeader {
public:
    explicit PageHeader(PublishContext& context);

    // The right-aligned "Subscribe" paragraph linking rss.xml around rss.png.
    static QString feedIconBlock();

    // The header text made from a header template.
    QString headerText(const QString& headerTemplate) const;

    // Writes and lists "header." + ext, copies and lists "footer." + ext.
    // Throws FileError when a file cannot be read or written.
    void GenHeader();

private:
    PublishContext& m_context;
};

} // namespace inkwick
