// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PublicValues.h"

#include "core/BlogPath.h"
#include "core/FileError.h"
#include "core/InsideFolder.h"

namespace inkwick {

// Forms paths in the blog folder from leaf names, with blogFile as the check that reading and
// writing both pass first; a write target must then also pass requireInsideFolder.
QString PublicValues::blogFile(const QString& leaf) const {
    if (!BlogPath::isLeaf(leaf))
        throw FileError(blog + QLatin1Char('/') + leaf,
                        QStringLiteral("is not a file name inside the blog folder '%1'").arg(blog));
    return blog + QLatin1Char('/') + leaf;
}

QByteArray PublicValues::readBlogFile(const QString& leaf) const {
    blogFile(leaf); // a plain name, or the error that says so
    // Folder and leaf go in separately, so the joined path is not used here.
    return BlogPath::readBytes(blog, leaf);
}

QString PublicValues::blogTarget(const QString& leaf) const {
    const QString path = blogFile(leaf);
    requireInsideFolder(blog, path);
    return path;
}

} // namespace inkwick
