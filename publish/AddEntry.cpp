// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/AddEntry.h"

#include "core/BlogFolderLock.h"
#include "core/BlogPath.h"
#include "core/FileBytes.h"
#include "core/FileError.h"
#include "core/Legalise.h"
#include "core/PageText.h"
#include "core/TextFile.h"
#include "publish/BlogFolder.h"
#include "publish/EntryAnchor.h"
#include "publish/EntryChange.h"
#include "publish/EntryDates.h"
#include "publish/EntryHeading.h"
#include "publish/EntryShape.h"
#include "publish/EntrySummary.h"
#include "publish/FeedOptions.h"
#include "publish/FrontPage.h"
#include "publish/MonthNavigation.h"
#include "publish/OptionsChange.h"
#include "publish/PageHeader.h"
#include "publish/PreviewCard.h"
#include "publish/RssFeed.h"
#include "publish/Sitemap.h"
#include "publish/StagedFolder.h"
#include "publish/StaticPages.h"
#include "publish/Transaction.h"

#include <QFileInfo>
#include <tarrow/Tarrow.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace inkwick {

namespace {

const QString title = QStringLiteral("Add Entry to Blog");
const QString newEntryMarker = QStringLiteral("<!--New blog entry-->");
const QString updatedMarker = QStringLiteral("<!--lastupdated-->");
const QString updatedEndMarker = QStringLiteral("<!--/lastupdated-->");
const QString rssTitleMarker = QStringLiteral("<!--rsstitle-->");

// What the journal keeps for a start-up that finishes an interrupted Add Entry.
const QString titleNote = QStringLiteral("title");
const QString monthNote = QStringLiteral("month");
const QString archivedNote = QStringLiteral("archived");
const QString uploadsNote = QStringLiteral("uploads");

// A page or template that has no place for the entry: publishing it would drop the entry
// from the page while the editor is locked and emptied, so the command stops instead.
FileError noPlaceForEntry(const QString& file, const QString& what) {
    return FileError::inContent(
        file, QStringLiteral("'%1' has no '%2' where the entry goes.  Please put it back and add "
                             "the entry again.")
                  .arg(file, what));
}

// An index page whose stamp markers enclose the entry's place: renewing the stamp would
// replace the new entry and older ones, so the command stops before the page is written.
FileError markersOutOfOrder(const QString& file) {
    return FileError::inContent(
        file, QStringLiteral("in '%1' the '%2' that belongs to '%3' stands after '%4', so the "
                             "entries would be taken for the time stamp.  Please correct the "
                             "markers and add the entry again.")
                  .arg(file, updatedEndMarker, updatedMarker, newEntryMarker));
}

// A month page that holds entries (a former index page) where the command would put
// another page: the stored month does not match the blog folder.
FileError monthPageTaken(const QString& file, const QString& storedMonth) {
    return FileError::inContent(
        file, QStringLiteral("'%1' holds the entries of an earlier month and would be replaced.  "
                             "The month stored in the settings (\"%2\") does not match the blog "
                             "folder; please check the index page and the month pages.")
                  .arg(file, storedMonth));
}

void requirePlace(const QString& text, const QString& what, const QString& file) {
    if (!text.contains(what))
        throw noPlaceForEntry(file, what);
}

void replaceAll(QString& text, const QString& what, const QString& with) {
    if (!what.isEmpty())
        text.replace(what, with);
}

QString closingTextFor(const QString& entryTitle) {
    return QStringLiteral("Thank you for writing the blog entry for ") + entryTitle +
           QStringLiteral(".  Please upload the files listed above and then exit the program.");
}

// The feed title the header shows; "Blog" for a blog that has none.
QString blogTitle(const QString& rsstitle) {
    return rsstitle.trimmed().isEmpty() ? QStringLiteral("Blog") : rsstitle;
}

// Why a note of a journal found in the blog folder cannot be taken: the folder may come from
// anyone, so its notes are cleaned as names from the settings file and upload lines are.
QString noteFault(const QString& key, const QString& value) {
    if (key == titleNote) {
        const bool control =
            std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x20; });
        return control || value.size() > 200 ? QStringLiteral("it is no date of an entry")
                                             : QString();
    }
    if (key == monthNote || key == archivedNote) {
        QString legal = value;
        if (value.isEmpty() || Legalise(legal, false) != value || !BlogPath::isLeaf(value))
            return QStringLiteral("'%1' is no month of the blog").arg(value.left(80));
        return QString();
    }
    if (key == uploadsNote) {
        for (const QString& line : value.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (const QString fault = UploadList::lineFault(line); !fault.isEmpty())
                return QStringLiteral("the file to upload '%1' %2")
                    .arg(UploadList::shown(line), fault);
        }
        return QString();
    }
    if (OptionsChange::isKey(key))
        return OptionsChange::noteFault(key, value);
    if (EntryChange::isKey(key))
        return EntryChange::noteFault(key, value);
    return QStringLiteral("it is not one Inkwick writes");
}

} // namespace

AddEntry::AddEntry(PublishContext& context, std::function<void()> openOptions,
                   std::function<void()> saveSession)
    : m_context(context), m_openOptions(std::move(openOptions)),
      m_saveSession(std::move(saveSession)) {}

QString AddEntry::closingText(const SessionValues& session) {
    return closingTextFor(session.ld[0] + session.ld[1] + QLatin1Char(' ') + session.blogmonthfull);
}

AddEntryResult AddEntry::run(const QString& entryText) {
    if (m_published)
        return {}; // one run publishes one entry; the window is locked by now

    PublicValues& v = m_context.values;
    if (!m_context.tarrow.DirExists(v.blog)) {
        m_context.ui.message(
            MsgIcon::Exclamation, title,
            QStringLiteral(
                "Unable to locate blog folder.  Please check the location and try again."),
            MsgButtons::Ok);
        if (m_openOptions)
            m_openOptions();
        return {};
    }

    // An interrupted Add Entry is finished before another begins: the stored month and the
    // index page must agree first. One that is completed now is this entry only when its own
    // earlier commit left the journal; a journal of an earlier entry (one that start-up
    // finished but could not remove) is finished again, and this entry is added after it.
    // Start-up removed what an earlier crash left, so only the journal is looked for.
    switch (recover(Transaction::StaleFiles::Keep, m_journalLeft)) {
    case Recovered::Failed:
        return {};
    case Recovered::Completed:
        if (!m_journalLeft)
            break;
        m_published = true;
        return {true, closingText(m_context.session)};
    default:
        break;
    }
    m_journalLeft = false;

    Transaction t(v.blog, m_context.files);
    Outcome out;
    try {
        stage(entryText, t, out);
        const EntryDates dates(m_context);
        t.setNote(titleNote, dates.entryTitle());
        if (out.storedMonth)
            t.setNote(monthNote, *out.storedMonth);
        t.setNote(uploadsNote, out.uploads.join(QLatin1Char('\n')));
        t.commit();
    } catch (const FileError& e) {
        if (e.cause() == FileError::Cause::Content) {
            e.show(m_context.ui, title, QStringLiteral("The entry was not added: "));
            return {};
        }
        const bool left = t.leftJournal(); // not another program's journal in the way
        m_journalLeft = left;
        e.show(m_context.ui, title, QStringLiteral("The entry could not be added to the blog: "),
               QStringLiteral("\n\nThe entry stays in the editor. ") +
                   (left ? QStringLiteral("The blog folder is set right when Inkwick next "
                                          "starts.")
                         : QStringLiteral("Nothing in the blog folder was changed.")));
        return {};
    }

    // Every file is in place: the upload list and the stored month follow.
    apply(out);
    m_published = true;
    if (saveSessionReporting()) {
        try {
            t.finish();
        } catch (const FileError& e) {
            e.warn(m_context.ui, title, QStringLiteral("The entry was added, but "));
        }
    }
    return {true, closingText(m_context.session)};
}

void AddEntry::recoverLocked(PublishContext& context, std::function<void()> saveSession) {
    AddEntry command(context, {}, std::move(saveSession));
    BlogFolderLock::run(
        context.values.blog, context.ui, title, [&] { command.recover(); }, context.lockWaitMs);
}

AddEntry::Recovered AddEntry::recover(Transaction::StaleFiles stale, bool inEditor) {
    const QString& blog = m_context.values.blog;
    if (blog.isEmpty() || !QFileInfo(blog).isDir())
        return Recovered::Nothing;
    Transaction::Checks checks;
    checks.noteFault = noteFault;
    checks.confirmForeign = [this, &blog](const QString& changes) {
        return m_context.ui.message(
                   MsgIcon::Question, title,
                   QStringLiteral(
                       "The blog folder '%1' holds the journal of an unfinished change (an "
                       "entry being added, or options being applied) that was not written in "
                       "this folder: it may come from a copy, a backup or another "
                       "computer.\n\nFinishing it would leave these files of the blog "
                       "folder %2.\n\nFinish it now?  If you choose No, the journal is set "
                       "aside and nothing else in the blog folder changes.")
                       .arg(blog, changes),
                   MsgButtons::YesNo) == MsgResult::Yes;
    };
    Transaction::Recovery r;
    try {
        r = Transaction::recover(blog, m_context.files, stale, checks);
    } catch (const FileError& e) {
        e.show(m_context.ui, title,
               QStringLiteral("The change that Inkwick was making to the blog folder when it last "
                              "stopped (an entry being added, or options being applied) could "
                              "not be finished: "),
               QStringLiteral("\n\nNo entry can be added until this is set right."));
        return Recovered::Failed;
    }
    if (OptionsChange::isIn(r.notes) && (r.outcome == Transaction::Outcome::Completed ||
                                         r.outcome == Transaction::Outcome::RolledBack))
        return settleOptions(r);
    if (EntryChange::isIn(r.notes) && (r.outcome == Transaction::Outcome::Completed ||
                                       r.outcome == Transaction::Outcome::RolledBack)) {
        // A correction of a published entry: the entry in the editor has nothing to do with it.
        const bool finished = r.outcome == Transaction::Outcome::Completed;
        if (finished)
            m_context.uploads.add(EntryChange::uploadsOf(r.notes));
        m_context.ui.message(MsgIcon::Information, title, EntryChange::told(r.notes, finished));
        if (finished && saveSessionReporting()) {
            try {
                Transaction::removeJournal(blog, m_context.files);
            } catch (const FileError& e) {
                m_context.ui.message(MsgIcon::Exclamation, title, e.message());
            }
        }
        return finished ? Recovered::Completed : Recovered::RolledBack;
    }
    const QString entryTitle = Transaction::noteOf(r.notes, titleNote);
    switch (r.outcome) {
    case Transaction::Outcome::Nothing:
        return Recovered::Nothing;
    case Transaction::Outcome::Refused:
        m_context.ui.message(
            MsgIcon::Exclamation, title,
            QStringLiteral("The blog folder '%1' holds a journal of an unfinished change, '%2', "
                           "that Inkwick did not act on: %3.\n\nIt has been set aside as "
                           "'%4'; nothing else in the blog folder was changed.  If the blog "
                           "folder came from elsewhere, please check its files.")
                .arg(blog, Transaction::journalLeaf(), r.reason, r.refusedAs));
        return Recovered::Refused;
    case Transaction::Outcome::RolledBack:
        m_context.ui.message(
            MsgIcon::Information, title,
            QStringLiteral("The entry for %1 had not been fully added to the blog when Inkwick "
                           "last stopped.  The blog folder has been put back as it was before; "
                           "the entry was not added.")
                .arg(entryTitle));
        return Recovered::RolledBack;
    case Transaction::Outcome::Completed:
        break;
    }

    Outcome out;
    const QString uploads = Transaction::noteOf(r.notes, uploadsNote);
    if (!uploads.isEmpty())
        out.uploads = uploads.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString month = Transaction::noteOf(r.notes, monthNote);
    if (!month.isEmpty())
        out.storedMonth = month;
    apply(out);
    // The entry is in the blog: the next one begins afresh rather than adding it again.
    if (inEditor)
        m_context.session.shortdate = QStringLiteral("new");
    m_context.ui.message(
        MsgIcon::Information, title,
        QStringLiteral("The entry for %1 had not been fully added to the blog when Inkwick last "
                       "stopped.  It has now been added, and its files are listed for upload.")
            .arg(entryTitle));
    if (saveSessionReporting()) {
        try {
            Transaction::removeJournal(blog, m_context.files);
        } catch (const FileError& e) {
            e.warn(m_context.ui, title);
        }
    }
    return Recovered::Completed;
}

AddEntry::Recovered AddEntry::settleOptions(const Transaction::Recovery& r) {
    // The settings follow the form the folder is left in, whichever it is.
    const bool finished = r.outcome == Transaction::Outcome::Completed;
    OptionsChange::settle(m_context, r.notes, finished);
    if (finished) {
        const QString uploads = Transaction::noteOf(r.notes, uploadsNote);
        StagedFolder::addTo(m_context.uploads,
                            uploads.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    }
    m_context.ui.message(MsgIcon::Information, QStringLiteral("Options"),
                         OptionsChange::told(r.notes, finished));
    // Until the settings file says so too, the journal stays for the next start.
    if (saveSessionReporting() && finished) {
        try {
            Transaction::removeJournal(m_context.values.blog, m_context.files);
        } catch (const FileError& e) {
            e.warn(m_context.ui, QStringLiteral("Options"));
        }
    }
    return finished ? Recovered::Completed : Recovered::RolledBack;
}

void AddEntry::apply(const Outcome& out) {
    for (const QString& leaf : out.uploads)
        m_context.uploads.add(leaf);
    if (out.storedMonth)
        m_context.settings.SetValue(lastBlogMonthKey(), *out.storedMonth);
}

void AddEntry::put(Transaction& t, const QString& leaf, const QByteArray& bytes) const {
    put(t, leaf, BytePieces{QByteArrayView(bytes)}, {bytes});
}

void AddEntry::put(Transaction& t, const QString& leaf, const BytePieces& pieces,
                   const QList<QByteArray>& held) const {
    m_context.values.blogFile(leaf); // a plain name
    t.write(leaf, pieces, held);
    // No link out of the blog folder: staging has looked at the target already.
    if (!t.replacesPlainFile(leaf))
        m_context.values.blogTarget(leaf);
}

QString AddEntry::read(const Transaction& t, const QString& leaf) const {
    return QString::fromLatin1(readBytes(t, leaf));
}

QByteArray AddEntry::readBytes(const Transaction& t, const QString& leaf) const {
    if (std::optional<QByteArray> bytes = t.staged(leaf))
        return *std::move(bytes);
    return m_context.values.readBlogFile(leaf);
}

void AddEntry::copyMissingTemplates(Transaction& t, Outcome& out) {
    BlogFolder folder(m_context);
    for (const QString& leaf : folder.missingTemplates()) {
        const QString master = m_context.values.ap + QLatin1Char('/') + leaf;
        if (!QFileInfo::exists(master))
            throw FileError(master, qt_error_string(ENOENT));
        put(t, leaf, readFileBytes(master));
        if (BlogFolder::isFetchedByReaders(leaf))
            out.uploads.append(leaf);
    }
}

void AddEntry::stage(const QString& entryText, Transaction& t, Outcome& out) {
    const PublicValues& v = m_context.values;
    BlogFolder folder(m_context);

    copyMissingTemplates(t, out);
    // The entry template is checked before any page is looked at.
    const QString entryLeaf = QStringLiteral("~blogentry.htm");
    const QString entryTemplate = read(t, entryLeaf);
    requirePlace(entryTemplate, QStringLiteral("{blogentrytext}"),
                 m_context.values.blogFile(entryLeaf));

    QString storedMonth = m_context.settings.GetValue(lastBlogMonthKey());
    const QString indexPath = v.blogFile(folder.indexPage());
    const bool indexExists = m_context.tarrow.FExists(indexPath);
    if (indexExists && storedMonth.isEmpty()) {
        // An index page nobody recorded (new settings, old blog folder): it belongs to the
        // month it was last written in, rather than to a page named "." + ext.
        storedMonth = QFileInfo(indexPath).lastModified().toString(QStringLiteral("yyyy_MM"));
        out.storedMonth = storedMonth;
    }
    // A missing index page always starts afresh, even within the stored month.
    const QString compared = indexExists ? m_context.session.blogmonth : QStringLiteral("NEW");

    // The entry's anchor is unique on the page it joins: a day's second entry gets "-2".
    const bool fresh = compared != storedMonth;
    const EntryDates dates(m_context);
    // The page it joins is read once: an index page may be megabytes.
    QByteArray joined = readBytes(t, fresh ? QStringLiteral("~index.php") : folder.indexPage());
    const QString bookmark = EntryAnchor::unique(toPageText(dates.bookmark()), joined);
    const QString merged = mergedEntry(entryTemplate, entryText, bookmark);
    if (fresh) {
        freshIndexPage(t, QString::fromLatin1(joined), storedMonth, indexExists, merged, out);
    } else {
        const QByteArray page = std::move(joined);
        updateIndexPage(t, page, fileBytesOf(merged), out);
    }

    const PageHeader header(m_context);
    const QString headerLeaf = QStringLiteral("header.") + v.ext;
    put(t, headerLeaf, fileBytesOf(header.headerText(read(t, QStringLiteral("~header.php")))));
    out.uploads.append(headerLeaf);
    const QString footerLeaf = QStringLiteral("footer.") + v.ext;
    const QString footer = FrontPage::linked(read(t, QStringLiteral("~footer.php")), v);
    put(t, footerLeaf, fileBytesOf(footer));
    out.uploads.append(footerLeaf);
    if (StaticPages::isStatic(v.ext))
        staticForm(t, QString::fromLatin1(*t.staged(headerLeaf)), footer, out);
    // On the pages as they are now, in either form.
    previewCards(t, entryText, out);

    QString summary = EntrySummary::make(entryText, v.blogfolurl);
    const FeedOptions feedOptions = FeedOptions::of(m_context.settings);
    RssFeed rss(m_context);
    if (feedOptions.wholeEntry)
        rss.setWholeEntry(EntrySummary::absoluteLinks(entryText, v.blogfolurl));
    const QString itemTitle = feedOptions.headingInTitle
                                  ? EntryHeading::itemTitle(dates.entryTitle(), entryText)
                                  : dates.entryTitle();
    // A feed that cannot be read is reported by the feed and left as it is. One that can is
    // written as the pieces it is made of, most of them the old feed's bytes as they stand.
    if (const std::optional<RssFeed::Text> feed =
            rss.feedText(summary, toPageText(itemTitle), bookmark, m_feedMethod)) {
        put(t, RssFeed::leafName(), feed->pieces, feed->held);
        out.uploads.append(RssFeed::leafName());
    }

    const QString preview = QStringLiteral("blogpreview.htm");
    put(t, preview, fileBytesOf(summary));
    out.uploads.append(preview);

    // Last: the sitemap dates every page this entry writes.
    const QByteArray oldMap = readBytes(t, Sitemap::leafName());
    QStringList archives = monthPagesAfter(t);
    archives.removeAll(BlogFolder(m_context).redirectPage());
    if (const std::optional<QByteArray> map =
            Sitemap::text(v, archives, t.targets(), m_context.clock.now().date(), oldMap);
        map && *map != oldMap) {
        put(t, Sitemap::leafName(), *map);
        out.uploads.append(Sitemap::leafName());
    }
}

QString AddEntry::mergedEntry(const QString& entryTemplate, const QString& entryText,
                              const QString& bookmark) const {
    const QString longdate = toPageText(m_context.session.longdate);
    const QString text = toPageText(entryText);
    // Markers of our own around the entry, so that it can be found again to be corrected.
    return EntryShape(entryTemplate)
        .merged(
            [&](const QString& piece) {
                QString filled = piece;
                // The entry goes in last, so placeholders typed in it stay as typed.
                replaceAll(filled, QStringLiteral("{longdate}"), longdate);
                replaceAll(filled, QStringLiteral("{bookmark}"), bookmark);
                replaceAll(filled, QStringLiteral("{blogentrytext}"), text);
                return filled;
            },
            bookmark);
}

void AddEntry::requireNoArchiveAt(const QString& leaf) const {
    // A page that holds entries is a month's archive; only a redirect page may be replaced.
    const QString path = m_context.values.blogFile(leaf);
    if (findBytes(m_context.values.readBlogFile(leaf), newEntryMarker.toLatin1()) >= 0)
        throw monthPageTaken(path, m_context.settings.GetValue(lastBlogMonthKey()));
}

void AddEntry::freshIndexPage(Transaction& t, QString page, const QString& storedMonth,
                              bool indexExists, const QString& merged, Outcome& out) {
    const PublicValues& v = m_context.values;
    const SessionValues& s = m_context.session;
    BlogFolder folder(m_context);
    const EntryDates dates(m_context);

    const QString templateLeaf = QStringLiteral("~index.php");
    requirePlace(page, newEntryMarker, v.blogFile(templateLeaf));

    if (indexExists) {
        // The old index page becomes its month's archive, taking the redirect page's place.
        const QString archive = storedMonth + QLatin1Char('.') + v.ext;
        if (archive == folder.indexPage())
            throw monthPageTaken(v.blogFile(archive),
                                 m_context.settings.GetValue(lastBlogMonthKey()));
        requireNoArchiveAt(archive);
        v.blogTarget(archive); // a plain name, and no link out of the blog folder
        t.moveOver(folder.indexPage(), archive);
        t.setNote(archivedNote, storedMonth);
        out.uploads.append(archive);
        out.archive = archive;
    }

    // The template's own links to the front page, as the header's and the navigation's.
    page = FrontPage::linked(page, v);
    replaceAll(page, QStringLiteral("{blogtitle}"), toPageText(blogTitle(v.rsstitle)));
    replaceAll(page, QStringLiteral("{blogmonthfull}"), toPageText(s.blogmonthfull));
    replaceAll(page, QStringLiteral("{blogmonth}"), toPageText(s.blogmonth));
    replaceAll(page, QStringLiteral("{currentyear}"),
               toPageText(dates.today(QStringLiteral("YYYY"))));
    replaceAll(page, updatedMarker, updatedMarker + toPageText(dates.timestamp()));
    replaceAll(page, newEntryMarker, merged);
    replaceAll(page, rssTitleMarker, rssTitleMarker + toPageText(v.rsstitle));
    put(t, folder.indexPage(), fileBytesOf(page));
    out.uploads.append(folder.indexPage());

    const QString redirect = folder.redirectPage();
    requireNoArchiveAt(redirect);
    put(t, redirect, fileBytesOf(folder.redirectText(read(t, QStringLiteral("~redirect.php")))));
    out.uploads.append(redirect);

    const QString nav = QStringLiteral("blognav.htm");
    put(t, nav, fileBytesOf(navigationText(t)));
    out.uploads.append(nav);

    out.storedMonth = s.blogmonth;
}

void AddEntry::previewCards(Transaction& t, const QString& entryText, const Outcome& out) {
    const PublicValues& v = m_context.values;
    const QString index = BlogFolder(m_context).indexPage();
    // Written as the page's own bytes around the new card: an index page may be megabytes.
    const auto withCard = [&](const QString& leaf, const QByteArray& page,
                              const std::optional<PreviewCard::Card>& card) {
        if (!card)
            return; // a page without the markers stays as it is written
        const QByteArrayView bytes(page);
        put(t, leaf,
            BytePieces{bytes.first(card->from), QByteArrayView(card->lines),
                       bytes.sliced(card->to)},
            {page, card->lines});
    };
    if (const std::optional<QByteArray> page = t.staged(index))
        withCard(index, *page, PreviewCard::indexCard(*page, v, entryText));
    // The old index page as its month's archive describes its own newest entry now.
    if (!out.archive.isEmpty()) {
        const QByteArray archived = t.staged(out.archive).value_or(v.readBlogFile(index));
        withCard(out.archive, archived, PreviewCard::monthCard(archived, v, out.archive));
    }
}

QStringList AddEntry::monthPagesAfter(const Transaction& t) const {
    // The folder's, in order already, merged with the ones this entry writes.
    QStringList pages = BlogFolder(m_context).monthPages();
    QStringList written;
    for (const QString& leaf : t.targets()) {
        if (BlogFolder::isMonthPage(leaf, m_context.values.ext))
            written.append(leaf);
    }
    if (written.isEmpty())
        return pages;
    std::sort(written.begin(), written.end());
    written.erase(std::unique(written.begin(), written.end()), written.end());
    QStringList all;
    all.reserve(pages.size() + written.size());
    // A name in both is listed once.
    std::set_union(pages.cbegin(), pages.cend(), written.cbegin(), written.cend(),
                   std::back_inserter(all));
    return all;
}

QString AddEntry::navigationText(const Transaction& t) const {
    // The navigation lists the month pages as they are once this entry is in.
    return MonthNavigation(m_context).text(monthPagesAfter(t));
}

void AddEntry::staticForm(Transaction& t, const QString& header, const QString& footer,
                          Outcome& out) {
    const PublicValues& v = m_context.values;
    BlogFolder folder(m_context);
    const QString navLeaf = QStringLiteral("blognav.htm");
    const StaticPages::Parts parts{header, navigationText(t), footer};
    // What the pages hold now is what these files held when they were last written.
    const StaticPages::Parts published{
        QString::fromLatin1(v.readBlogFile(QStringLiteral("header.") + v.ext)),
        QString::fromLatin1(v.readBlogFile(navLeaf)),
        QString::fromLatin1(v.readBlogFile(QStringLiteral("footer.") + v.ext))};
    if (parts.nav != published.nav && !t.staged(navLeaf)) {
        put(t, navLeaf, fileBytesOf(parts.nav));
        out.uploads.append(navLeaf);
    }

    const QString index = folder.indexPage();
    put(t, index, fileBytesOf(StaticPages::toStatic(read(t, index), parts)));
    if (!out.archive.isEmpty()) {
        // The old index page as its month's archive, with the new navigation.
        put(t, out.archive,
            fileBytesOf(StaticPages::toStatic(QString::fromLatin1(v.readBlogFile(index)), parts)));
    }
    if (parts == published)
        return;
    // A new month, a changed title, the icon switched or a changed footer template: every
    // month page shows it.
    const QStringList staged = t.targets();
    for (const QString& leaf : folder.monthPages()) {
        if (staged.contains(leaf))
            continue;
        const QString page = QString::fromLatin1(v.readBlogFile(leaf));
        const QString updated = StaticPages::toStatic(page, parts);
        if (updated == page)
            continue;
        put(t, leaf, fileBytesOf(updated));
        out.uploads.append(leaf);
    }
}

void AddEntry::updateIndexPage(Transaction& t, const QByteArray& page, const QByteArray& merged,
                               Outcome& out) {
    BlogFolder folder(m_context);
    const QString leaf = folder.indexPage();
    const QString indexPath = m_context.values.blogFile(leaf);
    const QByteArray entryMarker = newEntryMarker.toLatin1();
    const QByteArray stampMarker = updatedMarker.toLatin1();
    const QByteArray stampEndMarker = updatedEndMarker.toLatin1();

    QList<qsizetype> entryAts;
    for (qsizetype at = findBytes(page, entryMarker); at >= 0;
         at = findBytes(page, entryMarker, at + entryMarker.size()))
        entryAts.append(at);
    if (entryAts.isEmpty())
        throw noPlaceForEntry(indexPath, newEntryMarker);

    // The stamp is renewed between every pair of markers, wherever the page's layout puts
    // them (at the top, or a "Last updated" line at the foot). A pair that encloses an entry
    // marker (a misspelt end marker, say) would take the entries for the old stamp: the
    // command stops before anything is written.
    struct Range {
        qsizetype from, to; // the old stamp is page[from, to)
    };
    QList<Range> stamps;
    for (qsizetype p = findBytes(page, stampMarker); p >= 0;) {
        // The end marker is looked for behind the opening one: one standing before it would
        // repeat the text between them.
        const qsizetype q = findBytes(page, stampEndMarker, p + stampMarker.size());
        if (q < 0)
            break;
        for (const qsizetype at : entryAts) {
            if (at >= p && at < q + stampEndMarker.size())
                throw markersOutOfOrder(indexPath);
        }
        stamps.append({p + stampMarker.size(), q});
        p = findBytes(page, stampMarker, q + stampEndMarker.size());
    }
    if (stamps.isEmpty() && findBytes(page, stampMarker) >= 0)
        m_context.ui.message(
            MsgIcon::Exclamation, QStringLiteral("Last Updated Error"),
            QStringLiteral("Unable to set new updated date.  Please check the presence of "
                           "'<!--lastupdated-->' followed by '<!--/lastupdated-->' in your "
                           "index file."),
            MsgButtons::Ok);
    const QByteArray stamp = stamps.isEmpty()
                                 ? QByteArray()
                                 : fileBytesOf(toPageText(EntryDates(m_context).timestamp()));

    // Every entry marker gets the entry. The page is written in pieces, never copied: the
    // page's own bytes, a new stamp in place of each old one, the entry at each marker. No
    // marker stands inside a stamp's place, and a stamp without "<" cannot make one with the
    // bytes around it; one with "<" is put in first, so the markers are looked for in the
    // page as stamped.
    QByteArray stamped;
    QByteArrayView rest(page);
    BytePieces pieces;
    qsizetype from = 0;
    if (stamp.contains('<')) {
        for (const Range& r : stamps) {
            stamped.append(QByteArrayView(page).sliced(from, r.from - from)).append(stamp);
            from = r.to;
        }
        stamped.append(QByteArrayView(page).sliced(from));
        rest = stamped;
        from = 0;
        stamps.clear();
    }
    qsizetype nextStamp = 0;
    for (qsizetype at = findBytes(rest, entryMarker); at >= 0 || nextStamp < stamps.size();) {
        if (nextStamp < stamps.size() && (at < 0 || stamps[nextStamp].from < at)) {
            const Range& r = stamps[nextStamp++];
            pieces << rest.sliced(from, r.from - from) << QByteArrayView(stamp);
            from = r.to;
            continue;
        }
        pieces << rest.sliced(from, at - from) << QByteArrayView(merged);
        from = at + entryMarker.size();
        at = findBytes(rest, entryMarker, from);
    }
    pieces << rest.sliced(from);
    put(t, leaf, pieces, {page, stamp, merged, stamped});
    out.uploads.append(leaf);
}

bool AddEntry::saveSessionReporting() {
    if (!m_saveSession)
        return true;
    try {
        m_saveSession();
    } catch (const FileError& e) {
        e.show(m_context.ui, title, QStringLiteral("The settings could not be saved: "));
        return false;
    }
    return true;
}

} // namespace inkwick
