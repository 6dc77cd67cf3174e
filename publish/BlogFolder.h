// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishContext.h"

#include <QString>
#include <QStringList>

namespace inkwick {

// The blog folder as the publishing commands see it: the template files that are copied
// into it, the redirect page of the current month, and the list of month pages.
// File failures throw FileError (file and reason); the calling command reports them.
class BlogFolder {
public:
    explicit BlogFolder(PublishContext& context);

    // The seven template leaf names, in the order they are copied.
    static const QStringList& templateNames();

    // Copies every template that the blog folder lacks from the master folder `ap`; a copy
    // already there is left as the person edited it. A freshly copied "rss.png" or
    // "blog.css" is listed for upload unless `listed` is Listed::No (a folder the writer is
    // still to move the blog into: the master style sheet would go up over the blog's own).
    // A master that is missing throws FileError.
    enum class Listed { Yes, No };
    void ReCopyTemplates(Listed listed = Listed::Yes);

    // The templates that the blog folder lacks, in the order they are copied.
    QStringList missingTemplates() const;
    // "rss.png" and "blog.css": the only templates readers fetch, so the only ones listed
    // for upload when copied in.
    static bool isFetchedByReaders(const QString& leaf);

    // Writes "~redirect.php", with every "{indexpage}" filled, as blogmonth + "." + ext
    // and lists that name.
    void redirect();
    // The redirect page's text made from the template, and its leaf name.
    QString redirectText(const QString& redirectTemplate) const;
    QString redirectPage() const;

    // Whether a leaf name is one of the month pages: "20" at its start, "." + ext at its end.
    static bool isMonthPage(const QString& leaf, const QString& ext);

    // The month pages: leaf names of the files in the blog folder that begin with "20" and
    // end in "." + ext, in ascending order of name (the order of time). Read afresh on
    // every call; a folder that cannot be listed to its end throws FileError.
    QStringList monthPages() const;
    // The same for pages under another extension than the one in force (before a switch).
    QStringList monthPages(const QString& ext) const;

    // indx + "." + ext, the index page's leaf name.
    QString indexPage() const;

private:
    PublishContext& m_context;
};

} // namespace inkwick
