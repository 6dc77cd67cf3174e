// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishContext.h"
#include "publish/PublishedEntry.h"

#include <QString>

namespace inkwick {

// "temp.htm": the entry as a stand-alone page with the preview style sheet, shown before
// the entry is published. It is never listed for upload and goes when the preview closes.
class PreviewPage {
public:
    explicit PreviewPage(PublishContext& context);

    static QString leafName() { return QStringLiteral("temp.htm"); }
    QString fileName() const; // full path in the blog folder

    // The style sheet the page links: the preview style sheet, or without one the blog
    // folder's blog.css.
    QString styleSheet() const;

    // The page for an entry text (HTML source, put in as it is). A published entry being
    // corrected (inPlace) is shown on its own page, in place among its neighbours, when it is
    // still found there.
    QString text(const QString& entry, const PublishedEntry* inPlace = nullptr) const;

    // Writes the page for the entry; throws FileError when it cannot be written.
    void write(const QString& entry, const PublishedEntry* inPlace = nullptr);
    // Deletes the page; a page already gone is fine. Throws FileError when it stays.
    void remove();

private:
    PublishContext& m_context;
};

} // namespace inkwick
