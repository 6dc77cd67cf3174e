#include "publish/BlogFolder.h"

#include "core/FileError.h"
#include "core/PageText.h"
#include "core/TextFile.h"

#include <QDir>
#include <algorithm>
#include <tarrow/Tarrow.h>

namespace inkwick {

BlogFolder::BlogFolder(PublishContext& context) : m_context(context) {}

const QStringList& BlogFolder::templateNames() {
    static const QStringList names = {
        QStringLiteral("~blogentry.htm"), QStringLiteral("~index.php"),
        QStringLiteral("~redirect.php"),  QStringLiteral("~header.php"),
        QStringLiteral("~footer.php"),    QStringLiteral("rss.png"),
        QStringLiteral("blog.css")};
    return names;
}

void BlogFolder::ReCopyTemplates() {
    const PublicValues& v = m_context.values;
    for (const QString& leaf : templateNames()) {
        const QString target = v.blogTarget(leaf);
        if (m_context.tarrow.FExists(target))
            continue; // the person's edited copy wins over the master
        CopyFileContents(v.ap + QLatin1Char('/') + leaf, target);
        // Only these two are fetched by readers; the others are read here when pages are made.
        if (leaf == QLatin1String("rss.png") || leaf == QLatin1String("blog.css"))
            m_context.uploads.FTP(leaf);
    }
}

void BlogFolder::redirect() {
    const PublicValues& v = m_context.values;
    QString page = GetFileContents(v.blogFile(QStringLiteral("~redirect.php")));
    page.replace(QLatin1String("{indexpage}"), toPageText(indexPage()));
    const QString leaf = m_context.session.blogmonth + QLatin1Char('.') + v.ext;
    WriteFileContents(page, v.blogTarget(leaf));
    m_context.uploads.FTP(leaf);
}

QStringList BlogFolder::monthPages() const {
    const PublicValues& v = m_context.values;
    QStringList names = QDir(v.blog).entryList({QStringLiteral("20*.") + v.ext},
                                               QDir::Files | QDir::Hidden, QDir::NoSort);
    // Plain code-point order: "YYYY_MM" names then sort as time does, whatever the locale.
    std::sort(names.begin(), names.end());
    return names;
}

QString BlogFolder::indexPage() const {
    return m_context.values.indx + QLatin1Char('.') + m_context.values.ext;
}

} // namespace inkwick
