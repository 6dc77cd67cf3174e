// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ApplyOptions.h"

#include "core/BlogFolderLock.h"
#include "core/FileError.h"
#include "core/FolderText.h"
#include "core/TextFile.h"
#include "publish/BlogFolder.h"
#include "publish/MonthNavigation.h"
#include "publish/PageHeader.h"
#include "publish/RssFeed.h"
#include "publish/StaticPages.h"
#include "upload/UploadDestination.h"

#include <tarrow/Tarrow.h>

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace inkwick {

namespace {

// A failed system call: the system's description and its number, as "Folder Error" shows them.
struct SystemError {
    QString description;
    qint64 number;
};

[[noreturn]] void throwErrno(const QString& what) {
    const int number = errno;
    throw SystemError{what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(number)),
                      number};
}

// Renames without ever replacing an existing file: a page that already stands under the
// new name is the person's and must not be lost.
void renameNoReplace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const QString what = QStringLiteral("'%1' could not be renamed to '%2'").arg(from, to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        throwErrno(what);
    // A file system that cannot rename atomically without replacing: test first.
    struct stat st;
    if (::lstat(target.constData(), &st) == 0) {
        errno = EEXIST;
        throwErrno(what);
    }
    if (::rename(source.constData(), target.constData()) != 0)
        throwErrno(what);
}

// The system's number for a file failure. Qt words a failed system call with the system's
// own description, so the number is the one whose description that is; Qt's own checks (a
// folder standing where a page should be written, say) have none and count as EIO.
int fileErrorNumber(const FileError& error) {
    for (int number = 1; number < 256; ++number) {
        if (error.reason() == QString::fromLocal8Bit(std::strerror(number)))
            return number;
    }
    return EIO;
}

void showFolderError(Ui& ui, const QString& detail) {
    ui.message(MsgIcon::Critical, QStringLiteral("Folder Error"),
               QStringLiteral("An error occurred: ") + detail);
}

} // namespace

FormerOptions FormerOptions::of(const PublicValues& values) {
    return {values.ext,        values.indx,     values.blog,       values.rssshow,
            values.rssentries, values.rsstitle, values.rsslanguage};
}

ApplyOptions::ApplyOptions(PublishContext& context, std::function<void(const EditorLook&)> setLook,
                           std::function<void()> saveSession)
    : m_context(context), m_setLook(std::move(setLook)), m_saveSession(std::move(saveSession)) {}

QString ApplyOptions::exampleUrl() {
    return QStringLiteral("https://www.example.com/blog");
}

std::optional<qint16> ApplyOptions::feedItems(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    double number = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        number = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    const double whole = std::floor(number);
    if (whole < 0 || whole > 100)
        return std::nullopt;
    return static_cast<qint16>(whole);
}

bool ApplyOptions::validate(const OptionsFields& fields) {
    struct Check {
        bool failed;
        const char* title;
        QString text;
    };
    const Check checks[] = {
        {fields.blogFolder.isEmpty(), "Blog Folder Location",
         QStringLiteral("Please set the blog folder location")},
        // A relative folder would be made wherever the program happens to be started.
        {!fullFolderPath(fields.blogFolder), "Blog Folder Location",
         QStringLiteral("Please enter the blog folder location as a full path, e.g. '%1' "
                        "('~' stands for your home folder)")
             .arg(QDir::homePath() + QStringLiteral("/blog"))},
        {fields.ext.isEmpty(), "Filename Extension",
         QStringLiteral("Please set a filename extension")},
        {fields.index.isEmpty(), "Index Filename",
         QStringLiteral("Please set an index filename e.g. 'index'")},
        {fields.url.size() < 12, "Blog URL",
         QStringLiteral("Please enter a valid URL e.g. ") + exampleUrl()},
    };
    for (const Check& check : checks) {
        if (check.failed) {
            m_context.ui.message(MsgIcon::Exclamation, QString::fromLatin1(check.title),
                                 check.text);
            return false;
        }
    }
    QString destinationError;
    if (!UploadDestination::parse(fields.uploadDest, fields.uploadPort, &destinationError)) {
        m_context.ui.message(MsgIcon::Exclamation, QStringLiteral("Upload Destination"),
                             destinationError);
        return false;
    }
    return true;
}

void ApplyOptions::makeFolder(const QString& folder) {
    if (m_context.tarrow.DirExists(folder))
        return;
    // Level by level: every missing parent first, then the folder itself.
    QStringList levels;
    for (qsizetype i = folder.indexOf(QLatin1Char('/')); i >= 0;
         i = folder.indexOf(QLatin1Char('/'), i + 1))
        levels << folder.left(i);
    levels << folder;
    for (const QString& level : levels) {
        if (level.isEmpty() || m_context.tarrow.DirExists(level))
            continue;
        if (::mkdir(QFile::encodeName(level).constData(), 0777) != 0)
            throwErrno(QStringLiteral("'%1' could not be created").arg(level));
    }
}

void ApplyOptions::store(const OptionsFields& fields) {
    PublicValues& values = m_context.values;
    SettingsFile& settings = m_context.settings;
    settings.SetValue(QStringLiteral("blog"), fields.blogFolder);
    values.blog = fields.blogFolder;
    settings.SetValue(QStringLiteral("css"), fields.cssFile);
    values.css = fields.cssFile;
    settings.SetValue(QStringLiteral("blogfolurl"), fields.url);
    values.blogfolurl = fields.url;
    settings.SetValue(QStringLiteral("ext"), fields.ext);
    values.ext = fields.ext;
    settings.SetValue(QStringLiteral("index"), fields.index);
    values.indx = fields.index;
    values.uploaddest = fields.uploadDest.trimmed();
    settings.SetValue(QStringLiteral("uploaddest"), values.uploaddest);
    values.uploadport = fields.uploadPort.trimmed();
    settings.SetValue(QStringLiteral("uploadport"), values.uploadport);
    if (m_setLook)
        m_setLook(fields.look);
    values.rssshow = fields.rssShow;
    if (const std::optional<qint16> items = feedItems(fields.rssEntries))
        values.rssentries = *items;
    values.rsstitle = m_context.tarrow.PT2HTML(fields.rssTitle, false);
    values.rsslanguage = fields.rssLanguage;
}

QString ApplyOptions::withExt(const QString& name, const QString& ext) const {
    return name + QLatin1Char('.') + ext;
}

void ApplyOptions::rename(const QString& fromLeaf, const QString& toLeaf) {
    renameNoReplace(m_context.values.blogFile(fromLeaf), m_context.values.blogTarget(toLeaf));
}

void ApplyOptions::redirect() {
    // Before the first entry there is no month yet, so no month page to point at the index.
    if (m_context.session.blogmonth.isEmpty())
        return;
    BlogFolder folder(m_context);
    // A blog folder chosen in the same OK gets its templates only further on; the redirect
    // page needs its template now, or it would be written empty.
    if (!m_context.tarrow.FExists(m_context.values.blogFile(QStringLiteral("~redirect.php"))))
        folder.ReCopyTemplates();
    folder.redirect();
}

QStringList ApplyOptions::changeExtension(const FormerOptions& former, bool indexChanged) {
    PublicValues& values = m_context.values;
    UploadList& uploads = m_context.uploads;
    const QString ext = values.ext;
    const QString oldSuffix = QLatin1Char('.') + former.ext;

    // The month pages as they are named under the former extension.
    QStringList monthPages;
    {
        values.ext = former.ext;
        try {
            monthPages = BlogFolder(m_context).monthPages();
        } catch (...) {
            values.ext = ext;
            throw;
        }
        values.ext = ext;
    }
    for (const QString& page : monthPages) {
        // Only the trailing extension changes: "2026_11.php" keeps any "php" before it.
        const QString renamed = page.chopped(oldSuffix.size()) + QLatin1Char('.') + ext;
        rename(page, renamed);
        uploads.FTP(renamed);
        uploads.FTP(QStringLiteral("DELETE: ") + page);
    }

    for (const char* name : {"header", "footer"}) {
        const QString base = QString::fromLatin1(name);
        if (m_context.tarrow.FExists(values.blogFile(withExt(base, former.ext))))
            rename(withExt(base, former.ext), withExt(base, ext));
        uploads.FTP(withExt(base, ext));
        uploads.FTP(QStringLiteral("DELETE: ") + withExt(base, former.ext));
    }

    if (!indexChanged) {
        const QString formerPage = withExt(values.indx, former.ext);
        if (m_context.tarrow.FExists(values.blogFile(formerPage)))
            rename(formerPage, withExt(values.indx, ext));
        uploads.FTP(withExt(values.indx, ext));
        uploads.FTP(QStringLiteral("DELETE: ") + formerPage);
        redirect();
    }

    MonthNavigation(m_context).blognav();
    return monthPages;
}

void ApplyOptions::changeIndex(const FormerOptions& former) {
    PublicValues& values = m_context.values;
    UploadList& uploads = m_context.uploads;
    const QString newPage = withExt(values.indx, values.ext);

    redirect();
    const QString formerPage = withExt(former.indx, former.ext);
    const QString formerUnderNewExt = withExt(former.indx, values.ext);
    if (m_context.tarrow.FExists(values.blogFile(formerPage))) {
        rename(formerPage, newPage);
        uploads.FTP(newPage);
        uploads.FTP(QStringLiteral("DELETE: ") + formerPage);
    } else if (m_context.tarrow.FExists(values.blogFile(formerUnderNewExt))) {
        rename(formerUnderNewExt, newPage);
        uploads.FTP(newPage);
        uploads.FTP(QStringLiteral("DELETE: ") + formerUnderNewExt);
    }
    // A blog without an index page yet (no entry added) has nothing to rename; the next
    // entry makes the page under its new name.
}

ApplyOptions::Outcome ApplyOptions::apply(OptionsFields fields, const FormerOptions& former) {
    if (!validate(fields))
        return Outcome::Invalid;
    fields.blogFolder = *fullFolderPath(fields.blogFolder); // "~" is the home folder

    PublicValues& values = m_context.values;
    bool stored = false;
    Outcome outcome = Outcome::Applied;
    try {
        makeFolder(fields.blogFolder); // given without a trailing "/"
        if (fields.url.endsWith(QLatin1Char('/')))
            fields.url.chop(1);

        // Renames and regenerated pages go into the folder now chosen: no other program may
        // write there meanwhile. Nothing is stored while it is busy.
        BlogFolderLock lock(fields.blogFolder);
        const BlogFolderLock::State locked = lock.lock();
        if (locked == BlogFolderLock::State::Busy || locked == BlogFolderLock::State::Failed) {
            m_context.ui.message(MsgIcon::Exclamation, QStringLiteral("Options"), lock.message());
            return Outcome::Failed;
        }
        store(fields);
        stored = true;

        const bool extChanged = former.ext != values.ext;
        const bool indexChanged = former.indx != values.indx;
        QStringList renamedMonthPages;
        if (extChanged)
            renamedMonthPages = changeExtension(former, indexChanged);
        if (indexChanged)
            changeIndex(former);

        bool feedDone = false;
        if (extChanged || indexChanged) {
            RssFeed feed(m_context);
            bool written = feed.GenXML(withExt(former.indx, former.ext));
            // Items of past months link to their month page, which now has the new
            // extension too. Passing each former name as the old index page sends such a
            // link to the index page and, the item's month being past, on to its month page
            // under the new extension.
            const QString feedText = QString::fromLatin1(values.readBlogFile(RssFeed::leafName()));
            for (const QString& page : renamedMonthPages) {
                if (!written)
                    break;
                if (feedText.contains(page))
                    written = feed.GenXML(page);
            }
            feedDone = true;
        }

        if (values.blog != former.blog) {
            m_context.ui.message(
                MsgIcon::Information, QStringLiteral("Blog Folder Changed"),
                QStringLiteral("You have changed/set the blog folder location.  Please move all "
                               "the blog files you need to the new location before creating "
                               "the next entry.  New templates will be copied to this "
                               "location."));
            BlogFolder(m_context).ReCopyTemplates();
        }

        const bool headerChanged =
            values.rsstitle != former.rsstitle || values.rssshow != former.rssshow;
        if (headerChanged)
            PageHeader(m_context).GenHeader();

        // Pages and feed items follow renamed pages; pages take the form the extension asks
        // for (static ones the new header too).
        StaticPages::Renames renames;
        for (const QString& page : renamedMonthPages)
            renames.append({page, page.chopped(former.ext.size()) + values.ext});
        if (extChanged || indexChanged)
            renames.append({withExt(former.indx, former.ext), withExt(values.indx, values.ext)});
        StaticPages pages(m_context);
        if (!renames.isEmpty())
            pages.renameFeedLinks(renames);
        if (extChanged || indexChanged || (headerChanged && StaticPages::isStatic(values.ext)))
            pages.bringUpToDate(renames);

        if (!feedDone &&
            (values.rssentries != former.rssentries || values.rsstitle != former.rsstitle ||
             values.rsslanguage != former.rsslanguage))
            RssFeed(m_context).GenXML();

        values.optexit = false;
    } catch (const SystemError& e) {
        showFolderError(m_context.ui,
                        e.description + QStringLiteral(", ") + QString::number(e.number));
        outcome = Outcome::Failed;
    } catch (const tarrow::Error& e) {
        showFolderError(m_context.ui,
                        e.description() + QStringLiteral(", ") + QString::number(e.number()));
        outcome = Outcome::Failed;
    } catch (const FileError& e) {
        showFolderError(m_context.ui,
                        e.message() + QStringLiteral(", ") + QString::number(fileErrorNumber(e)));
        outcome = Outcome::Failed;
    }

    if (stored && m_saveSession) {
        try {
            m_saveSession();
        } catch (const FileError& e) {
            m_context.ui.message(MsgIcon::Critical, QStringLiteral("Options"),
                                 QStringLiteral("The settings could not be saved: ") + e.message());
        }
    }
    return outcome;
}

} // namespace inkwick
