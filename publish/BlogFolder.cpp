// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/BlogFolder.h"

#include "core/FileError.h"
#include "core/PageText.h"
#include "core/TextFile.h"
#include "core/UniqueFd.h"
#include "publish/StaticPages.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <tarrow/Tarrow.h>
#include <unistd.h>
#include <vector>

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

void BlogFolder::ReCopyTemplates(Listed listed) {
    const PublicValues& v = m_context.values;
    for (const QString& leaf : missingTemplates()) {
        CopyFileContents(v.ap + QLatin1Char('/') + leaf, v.blogTarget(leaf), m_context.files);
        if (listed == Listed::Yes && isFetchedByReaders(leaf))
            m_context.uploads.add(leaf);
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
    WriteFileContents(
        redirectText(QString::fromLatin1(v.readBlogFile(QStringLiteral("~redirect.php")))),
        v.blogTarget(leaf), m_context.files);
    m_context.uploads.add(leaf);
}

bool BlogFolder::isMonthPage(const QString& leaf, const QString& ext) {
    // As the folder listing matches "20*." + ext: the extension in any case. Compared in place,
    // since Add Entry asks this of every file it writes.
    const qsizetype dot = leaf.size() - ext.size() - 1;
    return dot >= 2 && leaf.startsWith(QLatin1String("20")) && leaf.at(dot) == QLatin1Char('.') &&
           QStringView(leaf).sliced(dot + 1).compare(ext, Qt::CaseInsensitive) == 0;
}

namespace {

// A name waiting to be sorted. The key, its first eight bytes read as one big-endian number
// (short ones padded with zeros, which no name holds), orders names as their bytes do and
// settles nearly every comparison; "YYYY_MM." differ there.
struct AsciiName {
    static quint64 keyOf(const char* name, size_t length) {
        quint64 key = 0;
        for (size_t i = 0; i < 8; ++i)
            key = key << 8 | (i < length ? uchar(name[i]) : 0);
        return key;
    }
    quint64 key;
    size_t offset; // in the run of names
    size_t length;
};

bool isAscii(const char* bytes, size_t length) {
    return std::all_of(bytes, bytes + length, [](char c) { return uchar(c) < 0x80; });
}

} // namespace

QStringList BlogFolder::monthPages() const {
    return monthPages(m_context.values.ext);
}

QStringList BlogFolder::monthPages(const QString& ext) const {
    // Read with getdents64 into one buffer rather than a filtered QDir listing, which makes a
    // file information object for each of a folder's hundreds of names on every new month.
    // Names are checked as bytes; only month pages become text.
    const PublicValues& v = m_context.values;
    // A list short of months would be written as the navigation of every page.
    const auto unlisted = [&v] {
        const int error = errno;
        return FileError(v.blog, qt_error_string(error));
    };
    const UniqueFd dir(
        ::open(QFile::encodeName(v.blog).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        throw unlisted();
    // For an extension in ASCII the bytes settle it: "20" at the start and "." + ext at the end,
    // in any case, is exactly what isMonthPage asks of the decoded name.
    const bool asciiExt =
        std::all_of(ext.cbegin(), ext.cend(), [](QChar c) { return c.unicode() < 0x80; });
    const QByteArray suffix = '.' + ext.toLatin1();

    // ASCII names wait as bytes, one after another; any other is decoded as it is found.
    std::string asciiNames;
    std::vector<AsciiName> asciiAt;
    asciiNames.reserve(4096);
    asciiAt.reserve(256);
    QStringList decoded;
    // On the heap: with 32 KB on the stack, the leak check that ends a sanitized test run
    // crashed now and then.
    constexpr size_t bufferSize = 32 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    for (;;) {
        const ssize_t filled = ::getdents64(dir.get(), buffer.get(), bufferSize);
        if (filled < 0)
            throw unlisted();
        if (filled == 0)
            break;
        for (ssize_t at = 0; at < filled;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] != '2' || name[1] != '0')
                continue; // most names
            const size_t length = std::strlen(name);
            if (asciiExt && (length < size_t(suffix.size()) ||
                             qstrnicmp(name + length - size_t(suffix.size()), suffix.constData(),
                                       size_t(suffix.size())) != 0))
                continue;
            const bool ascii = isAscii(name, length);
            QString leaf;
            if (!ascii) {
                leaf = QFile::decodeName(name);
                if (!isMonthPage(leaf, ext))
                    continue;
            } else if (!asciiExt &&
                       !isMonthPage(QString::fromLatin1(name, qsizetype(length)), ext)) {
                continue;
            }
            // Files only, a link counting as the file it names.
            if (entry->d_type != DT_REG) {
                struct stat st {};
                if (::fstatat(dir.get(), name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                    continue;
            }
            if (ascii) {
                asciiAt.push_back({AsciiName::keyOf(name, length), asciiNames.size(), length});
                asciiNames.append(name, length);
            } else {
                decoded.append(leaf);
            }
        }
    }

    // The plain order of the text (UTF-16 units): "YYYY_MM" names then sort as time does,
    // whatever the locale. For ASCII that is the order of the bytes.
    const auto bytesOf = [&asciiNames](const AsciiName& at) {
        return std::string_view(asciiNames).substr(at.offset, at.length);
    };
    if (decoded.isEmpty())
        std::sort(asciiAt.begin(), asciiAt.end(), [&](const AsciiName& a, const AsciiName& b) {
            return a.key != b.key ? a.key < b.key : bytesOf(a) < bytesOf(b);
        });
    QStringList names;
    names.reserve(qsizetype(asciiAt.size()) + decoded.size());
    for (const auto& at : asciiAt) {
        const std::string_view bytes = bytesOf(at);
        names.append(QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
    }
    if (!decoded.isEmpty()) {
        names.append(decoded);
        std::sort(names.begin(), names.end());
    }
    return names;
}

QString BlogFolder::indexPage() const {
    return m_context.values.indx + QLatin1Char('.') + m_context.values.ext;
}

} // namespace inkwick
