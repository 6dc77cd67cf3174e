// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/BlogFolder.h"

#include "core/FileError.h"
#include "core/PageText.h"
#include "core/TextFile.h"
#include "publish/StaticPages.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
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

QStringList BlogFolder::missingTemplates() const {
    QStringList missing;
    for (const QString& leaf : templateNames()) {
        // A plain file is there as it stands (one call on every Add Entry); a link is
        // followed, and must stay inside the blog folder.
        struct stat st {};
        if (::lstat(QFile::encodeName(m_context.values.blogFile(leaf)).constData(), &st) == 0 &&
            S_ISREG(st.st_mode))
            continue;
        // The person's edited copy wins over the master.
        if (!m_context.tarrow.FExists(m_context.values.blogTarget(leaf)))
            missing.append(leaf);
    }
    return missing;
}

bool BlogFolder::isFetchedByReaders(const QString& leaf) {
    // The others are read here when pages are made.
    return leaf == QLatin1String("rss.png") || leaf == QLatin1String("blog.css");
}

void BlogFolder::ReCopyTemplates() {
    const PublicValues& v = m_context.values;
    for (const QString& leaf : missingTemplates()) {
        CopyFileContents(v.ap + QLatin1Char('/') + leaf, v.blogTarget(leaf), m_context.files);
        if (isFetchedByReaders(leaf))
            m_context.uploads.FTP(leaf);
    }
}

QString BlogFolder::redirectText(const QString& redirectTemplate) const {
    QString page = redirectTemplate;
    const QString index = toPageText(indexPage());
    page.replace(QLatin1String("{indexpage}"), index);
    if (!StaticPages::isStatic(m_context.values.ext))
        return page;
    const QString& url = m_context.values.blogfolurl;
    return StaticPages::staticRedirect(
        page, index, url.isEmpty() ? index : toPageText(url) + QLatin1Char('/') + index);
}

QString BlogFolder::redirectPage() const {
    return m_context.session.blogmonth + QLatin1Char('.') + m_context.values.ext;
}

void BlogFolder::redirect() {
    const PublicValues& v = m_context.values;
    const QString leaf = redirectPage();
    WriteFileContents(redirectText(GetFileContents(v.blogFile(QStringLiteral("~redirect.php")))),
                      v.blogTarget(leaf), m_context.files);
    m_context.uploads.FTP(leaf);
}

bool BlogFolder::isMonthPage(const QString& leaf, const QString& ext) {
    // As the folder listing matches "20*." + ext: the extension in any case.
    return leaf.startsWith(QLatin1String("20")) &&
           leaf.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive);
}

QStringList BlogFolder::monthPages() const {
    // Read with readdir rather than a filtered QDir listing, which makes a file information
    // object for each of a folder's hundreds of names on every Add Entry.
    const PublicValues& v = m_context.values;
    QStringList names;
    const QByteArray folder = QFile::encodeName(v.blog);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), ::closedir);
    if (!dir)
        return names;
    // Names are decoded only when their bytes end in the extension (any case), which settles it
    // for an extension in ASCII.
    QByteArray suffix;
    if (std::all_of(v.ext.cbegin(), v.ext.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        suffix = '.' + v.ext.toLatin1();
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_name[0] != '2' || entry->d_name[1] != '0')
            continue; // most names: no need to decode them
        const size_t length = std::strlen(entry->d_name);
        if (!suffix.isEmpty() && (length < size_t(suffix.size()) ||
                                  qstrnicmp(entry->d_name + length - size_t(suffix.size()),
                                            suffix.constData(), size_t(suffix.size())) != 0))
            continue;
        const QString leaf = QFile::decodeName(entry->d_name);
        if (leaf.size() < 3 + v.ext.size() || !isMonthPage(leaf, v.ext))
            continue;
        // Files only, a link counting as the file it names.
        if (entry->d_type != DT_REG) {
            struct stat st {};
            if (::stat((folder + '/' + entry->d_name).constData(), &st) != 0 ||
                !S_ISREG(st.st_mode))
                continue;
        }
        names.append(leaf);
    }
    // Plain code-point order: "YYYY_MM" names then sort as time does, whatever the locale.
    std::sort(names.begin(), names.end());
    return names;
}

QString BlogFolder::indexPage() const {
    return m_context.values.indx + QLatin1Char('.') + m_context.values.ext;
}

} // namespace inkwick
