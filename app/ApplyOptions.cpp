// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ApplyOptions.h"

#include "core/BlogFolderLock.h"
#include "core/FileError.h"
#include "core/FolderText.h"
#include "core/TextFile.h"
#include "publish/BlogFolder.h"
#include "publish/FrontPage.h"
#include "publish/MonthNavigation.h"
#include "publish/OptionsChange.h"
#include "publish/PageHeader.h"
#include "publish/PreviewCard.h"
#include "publish/RssFeed.h"
#include "publish/Sitemap.h"
#include "publish/StaticPages.h"
#include "publish/Transaction.h"
#include "settings/Session.h"
#include "upload/UploadDestination.h"

#include <tarrow/Tarrow.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace inkwick {

namespace {

// "Folder Error" names the system's description and its number.
void showFolderError(Ui& ui, const FileError& error) {
    error.show(ui, QStringLiteral("Folder Error"), QStringLiteral("An error occurred: "),
               QStringLiteral(", ") + QString::number(error.number()));
}

} // namespace

FormerOptions FormerOptions::of(const PublicValues& values) {
    return {values.ext,        values.indx,     values.blog,        values.rssshow,
            values.rssentries, values.rsstitle, values.rsslanguage, values.blogfolurl};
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
            throw FileError::ofCall(level, QStringLiteral("could not be created"), errno);
    }
}

void ApplyOptions::setValues(const OptionsFields& fields) {
    PublicValues& values = m_context.values;
    values.blog = fields.blogFolder;
    values.css = fields.cssFile;
    values.blogfolurl = fields.url;
    values.ext = fields.ext;
    values.indx = fields.index;
    values.uploaddest = fields.uploadDest.trimmed();
    values.uploadport = fields.uploadPort.trimmed();
    values.rssshow = fields.rssShow;
    values.keepPictureDetails = fields.keepPictureDetails;
    values.largestSide = fields.largestSide;
    if (const std::optional<qint16> items = feedItems(fields.rssEntries))
        values.rssentries = *items;
    values.rsstitle = m_context.tarrow.PT2HTML(fields.rssTitle, false);
    values.rsslanguage = fields.rssLanguage;
}

void ApplyOptions::storeSettings(const EditorLook& look) {
    const PublicValues& values = m_context.values;
    SettingsFile& settings = m_context.settings;
    settings.SetValue(QStringLiteral("blog"), values.blog);
    settings.SetValue(QStringLiteral("css"), values.css);
    settings.SetValue(QStringLiteral("blogfolurl"), values.blogfolurl);
    settings.SetValue(QStringLiteral("ext"), values.ext);
    settings.SetValue(QStringLiteral("index"), values.indx);
    settings.SetValue(QStringLiteral("uploaddest"), values.uploaddest);
    settings.SetValue(QStringLiteral("uploadport"), values.uploadport);
    if (m_setLook)
        m_setLook(look);
}

QString ApplyOptions::withExt(const QString& name, const QString& ext) const {
    return name + QLatin1Char('.') + ext;
}

namespace {

qsizetype itemCount(const QByteArray& feed) {
    // An entry's own "<item>" is defused as it goes in, so each one found is an item.
    return feed.count("<item>");
}

} // namespace

QString ApplyOptions::formKept(const FormerOptions& former, bool journal) const {
    const PublicValues& v = m_context.values;
    const QString formerIndex = withExt(former.indx, former.ext);
    const QString kept = QStringLiteral("the filename extension stays '%1' and the index filename "
                                        "'%2'")
                             .arg(former.ext, former.indx);
    if (journal)
        return QStringLiteral("The blog folder '%1' holds the journal of a change that was not "
                              "finished ('%2'), so %3, and nothing in the folder was changed.  "
                              "Inkwick finishes that change with the next Add Entry, or when it "
                              "next starts with this blog folder; please change them in Options "
                              "after that.")
            .arg(v.blog, Transaction::journalLeaf(), kept);
    if (!former.blog.isEmpty() && former.blog != v.blog &&
        QFileInfo(former.blog + QLatin1Char('/') + formerIndex).isFile())
        return QStringLiteral("The blog's pages are not in the new blog folder '%1' yet (it has "
                              "no '%2'), so %3; nothing in either folder was changed.  Please "
                              "move the blog's files into the new folder first, then change "
                              "them in Options.")
            .arg(v.blog, formerIndex, kept);
    // Pages of the former form without their index page would be left behind by a rename.
    const bool pages =
        QFileInfo::exists(v.blogFile(withExt(QStringLiteral("header"), former.ext))) ||
        !BlogFolder(m_context).monthPages(former.ext).isEmpty();
    if (pages)
        return QStringLiteral("The blog folder '%1' has pages ending in '.%2' but no index page "
                              "'%3', so %4, and nothing in the folder was changed.  Please put "
                              "the index page back first, then change them in Options.")
            .arg(v.blog, former.ext, formerIndex, kept);
    return QString(); // nothing to rename: the names are simply stored
}

void ApplyOptions::renameToFreeName(StagedFolder& folder, const QString& from, const QString& to) {
    // A page that already stands under the new name is the person's and must not be lost.
    if (folder.exists(to)) {
        throw FileError::ofCall(
            m_context.values.blogFile(from),
            QStringLiteral("could not be renamed to '%1'").arg(m_context.values.blogFile(to)),
            EEXIST);
    }
    folder.rename(from, to);
    ++m_renamed;
}

void ApplyOptions::stage(StagedFolder& folder, const FormerOptions& former, const Changes& c) {
    PublicValues& values = m_context.values;
    BlogFolder blog(m_context);
    // The pages are made from the templates; a blog moved here may lack some.
    folder.copyMissingTemplates();

    const QString formerIndex = withExt(former.indx, former.ext);
    const QString index = blog.indexPage();
    // The redirect page of the index page's month stands for the index page.
    QString month = m_context.settings.GetValue(Session::lastBlogMonthKey());
    if (month.isEmpty())
        month = m_context.session.blogmonth;
    const QString nav = QStringLiteral("blognav.htm");
    const auto navigation = [&] {
        folder.update(nav, fileBytesOf(MonthNavigation(m_context).text(folder.monthPages())));
    };

    StaticPages::Renames renames;
    if (c.ext) {
        for (const QString& page : BlogFolder(m_context).monthPages(former.ext)) {
            if (page == formerIndex)
                continue; // an index page named like a month is renamed below
            // Only the trailing extension changes: "2026_11.php" keeps any "php" before it.
            const QString renamed = page.chopped(former.ext.size()) + values.ext;
            renameToFreeName(folder, page, renamed);
            renames.append({page, renamed});
        }
        for (const char* name : {"header", "footer"}) {
            const QString base = QString::fromLatin1(name);
            if (folder.exists(withExt(base, former.ext)))
                renameToFreeName(folder, withExt(base, former.ext), withExt(base, values.ext));
        }
        if (!c.index) {
            renameToFreeName(folder, formerIndex, index);
            renames.append({formerIndex, index});
            redirect(folder, month);
        }
        navigation();
    }
    if (c.index) {
        redirect(folder, month);
        renameToFreeName(folder, formerIndex, index);
        renames.append({formerIndex, index});
        if (!c.ext)
            navigation(); // static pages link the front page by its name
    }

    if (c.form() || c.feed)
        stageFeed(folder, c.form() ? formerIndex : QString(), renames);

    const QString header = withExt(QStringLiteral("header"), values.ext);
    const PageHeader pageHeader(m_context);
    const QString headerText = pageHeader.headerText(folder.text(QStringLiteral("~header.php")));
    if (c.header) {
        folder.write(header, fileBytesOf(headerText));
        const QString footer = withExt(QStringLiteral("footer"), values.ext);
        folder.write(footer, fileBytesOf(FrontPage::linked(
                                 folder.text(QStringLiteral("~footer.php")), values)));
    } else if (c.form() && folder.exists(header)) {
        folder.update(header, fileBytesOf(headerText)); // its front-page link follows the names
    }

    // Pages and feed items follow renamed pages; pages take the form the extension asks
    // for (static ones the new header too).
    StaticPages pages(m_context);
    if (!renames.isEmpty())
        pages.renameFeedLinks(folder, renames);
    if (c.form() || (c.header && StaticPages::isStatic(values.ext)))
        pages.bringUpToDate(folder, renames);
    if (c.form() || c.address || c.header)
        stagePreviewCards(folder, month);
    if (c.form() || c.address)
        stageSitemap(folder, month);
}

void ApplyOptions::stagePreviewCards(StagedFolder& folder, const QString& month) {
    // Their addresses follow renamed pages and a new address, their titles a new title.
    const PublicValues& values = m_context.values;
    const QString index = BlogFolder(m_context).indexPage();
    if (folder.exists(index)) {
        const QByteArray page = folder.read(index);
        folder.update(index,
                      PreviewCard::forIndexPage(page, values, PreviewCard::newestEntry(page)));
    }
    for (const QString& leaf : folder.monthPages()) {
        if (leaf != withExt(month, values.ext) && leaf != index)
            folder.update(leaf, PreviewCard::forMonthPage(folder.read(leaf), values, leaf));
    }
}

void ApplyOptions::stageSitemap(StagedFolder& folder, const QString& month) {
    const PublicValues& values = m_context.values;
    QStringList archives = folder.monthPages();
    archives.removeAll(withExt(month, values.ext)); // the redirect page stands for the index
    const QString leaf = Sitemap::leafName();
    // A page renamed is a new address: dated today, as every page written now.
    if (const std::optional<QByteArray> map = Sitemap::text(
            values, archives, folder.uploads(), m_context.clock.now().date(), folder.read(leaf)))
        folder.update(leaf, *map);
}

void ApplyOptions::redirect(StagedFolder& folder, const QString& month) {
    // Only a month page that is there stands for the index page; a month not begun in the
    // folder gets its redirect page with its first entry.
    const QString leaf = withExt(month, m_context.values.ext);
    if (month.isEmpty() || !folder.exists(leaf))
        return;
    const QString page =
        BlogFolder(m_context).redirectText(folder.text(QStringLiteral("~redirect.php")));
    folder.write(leaf, fileBytesOf(page));
}

void ApplyOptions::stageFeed(StagedFolder& folder, const QString& formerIndex,
                             const StaticPages::Renames& renames) {
    const QString leaf = RssFeed::leafName();
    // A blog before its first entry has no feed, and gets none without items.
    if (!folder.exists(leaf))
        return;
    const QByteArray old = folder.read(leaf);
    // Made again without a new item (an empty one adds none): links leave the former index
    // page, and the title, the number shown and the language take effect. A feed that cannot
    // be read is reported by the feed itself and keeps its items as they are.
    QString noEntry;
    QByteArray bytes = old;
    if (const std::optional<RssFeed::Text> made = RssFeed(m_context).feedText(
            noEntry, QString(), QString(), RssFeed::Method::Best, formerIndex)) {
        // Never fewer items than the feed holds: readers would lose entries they had.
        QByteArray joined = made->joined();
        if (itemCount(joined) >= itemCount(old))
            bytes = std::move(joined);
    }
    if (!renames.isEmpty())
        bytes = fileBytesOf(StaticPages::renameLinks(QString::fromLatin1(bytes), renames));
    if (bytes != old)
        folder.write(leaf, bytes);
}

ApplyOptions::Outcome ApplyOptions::apply(OptionsFields fields, const FormerOptions& former) {
    if (!validate(fields))
        return Outcome::Invalid;
    m_renamed = 0;
    fields.blogFolder = *fullFolderPath(fields.blogFolder); // "~" is the home folder

    PublicValues& values = m_context.values;
    const PublicValues before = values;
    bool stored = false;
    std::optional<Transaction> change;
    bool committed = false;
    Outcome outcome = Outcome::Applied;
    try {
        makeFolder(fields.blogFolder); // given without a trailing "/"
        if (fields.url.endsWith(QLatin1Char('/')))
            fields.url.chop(1);

        // Renames and regenerated pages go into the folder now chosen: no other program may
        // write there meanwhile. Nothing is stored while it is busy.
        BlogFolderLock lock(fields.blogFolder);
        const BlogFolderLock::State locked = lock.lock(m_context.lockWaitMs);
        if (locked == BlogFolderLock::State::Busy || locked == BlogFolderLock::State::Failed) {
            m_context.ui.message(MsgIcon::Exclamation, QStringLiteral("Options"), lock.message());
            return Outcome::Failed;
        }

        setValues(fields);
        Changes c;
        c.folder = values.blog != former.blog;
        c.ext = values.ext != former.ext;
        c.index = values.indx != former.indx;
        c.header = values.rsstitle != former.rsstitle || values.rssshow != former.rssshow;
        c.feed = values.rssentries != former.rssentries || values.rsstitle != former.rsstitle ||
                 values.rsslanguage != former.rsslanguage;
        c.address = values.blogfolurl != former.blogfolurl;

        // Only a folder that holds the blog, settled, has pages to rename or make again.
        struct stat st {};
        const bool journal =
            ::lstat(QFile::encodeName(values.blogFile(Transaction::journalLeaf())).constData(),
                    &st) == 0;
        const bool holdsBlog =
            !journal && QFileInfo(values.blogFile(withExt(former.indx, former.ext))).isFile();
        QString kept;
        if (c.form() && !holdsBlog) {
            kept = formKept(former, journal);
            if (!kept.isEmpty()) {
                values.ext = former.ext;
                values.indx = former.indx;
            }
            c.ext = c.index = false;
        }

        QStringList uploads;
        if (holdsBlog && (c.form() || c.header || c.feed || c.address)) {
            change.emplace(values.blog, m_context.files);
            StagedFolder folder(m_context, *change);
            stage(folder, former, c);
            OptionsChange::note(*change, {former.ext, former.indx}, {values.ext, values.indx});
            change->setNote(QStringLiteral("uploads"), folder.uploads().join(QLatin1Char('\n')));
            change->commit();
            committed = true;
            uploads = folder.uploads();
        }
        // The settings follow the folder only now that it has changed.
        storeSettings(fields.look);
        stored = true;
        StagedFolder::addTo(m_context.uploads, uploads);
        if (m_renamed > 0 && c.ext)
            m_context.ui.status(
                m_renamed == 1
                    ? QStringLiteral("Renamed 1 page to .%1").arg(values.ext)
                    : QStringLiteral("Renamed %1 pages to .%2").arg(m_renamed).arg(values.ext));
        else if (m_renamed > 0)
            m_context.ui.status(QStringLiteral("Renamed the index page to %1")
                                    .arg(withExt(values.indx, values.ext)));

        if (c.folder) {
            m_context.ui.message(
                MsgIcon::Information, QStringLiteral("Blog Folder Changed"),
                QStringLiteral("You have changed/set the blog folder location.  Please move all "
                               "the blog files you need to the new location before creating "
                               "the next entry.  New templates will be copied to this "
                               "location."));
            // A blog moving to a folder that does not hold it yet: its own style sheet and
            // icon are still to come, so the masters copied meanwhile are not listed. A new
            // blog's are.
            const bool formerHeldBlog =
                !former.blog.isEmpty() &&
                QFileInfo(former.blog + QLatin1Char('/') + withExt(former.indx, former.ext))
                    .isFile();
            BlogFolder(m_context).ReCopyTemplates(
                holdsBlog || !formerHeldBlog ? BlogFolder::Listed::Yes : BlogFolder::Listed::No);
        }
        if (!kept.isEmpty())
            m_context.ui.message(MsgIcon::Exclamation, QStringLiteral("Options"), kept);

        values.exitUnlessOptionsApplied = false;
    } catch (const FileError& e) {
        showFolderError(m_context.ui, e);
        outcome = Outcome::Failed;
    }
    if (!stored) {
        values = before; // the folder is as it was, and so is every setting
        return outcome;
    }

    bool saved = true;
    if (m_saveSession) {
        try {
            m_saveSession();
        } catch (const FileError& e) {
            saved = false;
            e.show(m_context.ui, QStringLiteral("Options"),
                   QStringLiteral("The settings could not be saved: "));
        }
    }
    // Until the settings file agrees with the folder, the journal stays for the next start.
    if (committed && saved) {
        try {
            change->finish();
        } catch (const FileError& e) {
            e.warn(m_context.ui, QStringLiteral("Options"));
        }
    }
    return outcome;
}

} // namespace inkwick
