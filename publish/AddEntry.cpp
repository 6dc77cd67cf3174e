#include "publish/AddEntry.h"

#include "core/FileError.h"
#include "core/PageText.h"
#include "core/TextFile.h"
#include "publish/BlogFolder.h"
#include "publish/EntryDates.h"
#include "publish/EntrySummary.h"
#include "publish/MonthNavigation.h"
#include "publish/PageHeader.h"
#include "publish/RssFeed.h"

#include <QFileInfo>
#include <tarrow/Tarrow.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace inkwick {

namespace {

const QString title = QStringLiteral("Add Entry to Blog");
const QString newEntryMarker = QStringLiteral("<!--New blog entry-->");
const QString updatedMarker = QStringLiteral("<!--lastupdated-->");
const QString updatedEndMarker = QStringLiteral("<!--/lastupdated-->");
const QString rssTitleMarker = QStringLiteral("<!--rsstitle-->");

// A page or template that has no place for the entry: publishing it would drop the entry
// from the page while the editor is locked and emptied, so the command stops instead.
struct NoPlaceForEntry {
    QString file;
    QString what; // the missing marker or placeholder
};

// An index page whose stamp markers enclose the entry's place: renewing the stamp would
// replace the new entry and older ones, so the command stops before the page is written.
struct MarkersOutOfOrder {
    QString file;
};

void requirePlace(const QString& text, const QString& what, const QString& file) {
    if (!text.contains(what))
        throw NoPlaceForEntry{file, what};
}

void replaceAll(QString& text, const QString& what, const QString& with) {
    if (!what.isEmpty())
        text.replace(what, with);
}

// Renames over an existing file in one step, so the month never stands without its page.
void renameOver(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        const int error = errno;
        throw FileError(from, QStringLiteral("cannot be renamed to '%1': %2")
                                  .arg(to, QString::fromLocal8Bit(std::strerror(error))));
    }
}

} // namespace

AddEntry::AddEntry(PublishContext& context, std::function<void()> openOptions,
                   std::function<void()> saveSession)
    : m_context(context), m_openOptions(std::move(openOptions)),
      m_saveSession(std::move(saveSession)) {}

QString AddEntry::closingText(const SessionValues& session) {
    return QStringLiteral("Thank you for writing the blog entry for ") + session.ld[0] +
           session.ld[1] + QLatin1Char(' ') + session.blogmonthfull +
           QStringLiteral(".  Please upload the files listed above and then exit the program.");
}

AddEntryResult AddEntry::run(const QString& entryText) {
    if (m_published)
        return {}; // one run publishes one entry; the window is locked by now

    if (!m_context.tarrow.DirExists(m_context.values.blog)) {
        m_context.ui.message(
            MsgIcon::Exclamation, title,
            QStringLiteral(
                "Unable to locate blog folder.  Please check the location and try again."),
            MsgButtons::Ok);
        if (m_openOptions)
            m_openOptions();
        return {};
    }

    bool monthStored = false;
    try {
        publish(entryText, monthStored);
    } catch (const FileError& e) {
        m_context.ui.message(
            MsgIcon::Critical, title,
            QStringLiteral("The entry could not be added to the blog: %1\n\n"
                           "The entry stays in the editor. Files written before "
                           "this one are in the blog folder and listed for upload.")
                .arg(e.message()));
        if (monthStored)
            saveSessionReporting();
        return {};
    } catch (const NoPlaceForEntry& e) {
        m_context.ui.message(
            MsgIcon::Exclamation, title,
            QStringLiteral("The entry was not added: '%1' has no '%2' where the entry goes.  "
                           "Please put it back and add the entry again.")
                .arg(e.file, e.what));
        if (monthStored)
            saveSessionReporting();
        return {};
    } catch (const MarkersOutOfOrder& e) {
        m_context.ui.message(
            MsgIcon::Exclamation, title,
            QStringLiteral("The entry was not added: in '%1' the '%2' that belongs to '%3' stands "
                           "after '%4', so the entries would be taken for the time stamp.  "
                           "Please correct the markers and add the entry again.")
                .arg(e.file, updatedEndMarker, updatedMarker, newEntryMarker));
        if (monthStored)
            saveSessionReporting();
        return {};
    } catch (const tarrow::Error& e) {
        m_context.ui.message(MsgIcon::Critical, title,
                             QStringLiteral("The entry could not be added to the blog: %1 (%2)")
                                 .arg(e.description())
                                 .arg(e.number()));
        if (monthStored)
            saveSessionReporting();
        return {};
    }

    m_published = true;
    saveSessionReporting();
    return {true, closingText(m_context.session)};
}

void AddEntry::publish(const QString& entryText, bool& monthStored) {
    PublicValues& v = m_context.values;
    BlogFolder folder(m_context);

    folder.ReCopyTemplates();
    const QString merged = mergedEntry(entryText);

    QString storedMonth = m_context.settings.GetValue(lastBlogMonthKey());
    const QString indexPath = v.blogFile(folder.indexPage());
    const bool indexExists = m_context.tarrow.FExists(indexPath);
    if (indexExists && storedMonth.isEmpty()) {
        // An index page nobody recorded (new settings, old blog folder): it belongs to the
        // month it was last written in, rather than to a page named "." + ext.
        storedMonth = QFileInfo(indexPath).lastModified().toString(QStringLiteral("yyyy_MM"));
        m_context.settings.SetValue(lastBlogMonthKey(), storedMonth);
        monthStored = true;
    }
    // A missing index page always starts afresh, even within the stored month.
    const QString compared = indexExists ? m_context.session.blogmonth : QStringLiteral("NEW");

    if (compared != storedMonth)
        freshIndexPage(storedMonth, indexExists, merged, monthStored);
    else
        updateIndexPage(merged);

    PageHeader(m_context).GenHeader();

    QString summary = EntrySummary::make(entryText, v.blogfolurl);
    const EntryDates dates(m_context);
    RssFeed(m_context).GenXML(summary, toPageText(dates.entryTitle()),
                              toPageText(dates.bookmark()));

    const QString preview = QStringLiteral("blogpreview.htm");
    WriteFileContents(summary, v.blogTarget(preview));
    m_context.uploads.FTP(preview);
}

QString AddEntry::mergedEntry(const QString& entryText) const {
    const EntryDates dates(m_context);
    const QString file = m_context.values.blogFile(QStringLiteral("~blogentry.htm"));
    QString merged = GetFileContents(file);
    requirePlace(merged, QStringLiteral("{blogentrytext}"), file);
    // The entry goes in last, so placeholders typed in it stay as typed.
    replaceAll(merged, QStringLiteral("{longdate}"), toPageText(m_context.session.longdate));
    replaceAll(merged, QStringLiteral("{bookmark}"), toPageText(dates.bookmark()));
    replaceAll(merged, QStringLiteral("{blogentrytext}"), toPageText(entryText));
    return merged;
}

void AddEntry::freshIndexPage(const QString& storedMonth, bool indexExists, const QString& merged,
                              bool& monthStored) {
    const PublicValues& v = m_context.values;
    const SessionValues& s = m_context.session;
    BlogFolder folder(m_context);
    const EntryDates dates(m_context);

    const QString templateFile = v.blogFile(QStringLiteral("~index.php"));
    QString page = GetFileContents(templateFile);
    // Checked before the old page is archived, so a stop leaves the blog as it was.
    requirePlace(page, newEntryMarker, templateFile);

    if (indexExists) {
        // The old index page becomes its month's archive, taking the redirect page's place.
        const QString archive = storedMonth + QLatin1Char('.') + v.ext;
        renameOver(v.blogFile(folder.indexPage()), v.blogTarget(archive));
        m_context.uploads.FTP(archive);
    }

    replaceAll(page, QStringLiteral("{blogmonthfull}"), toPageText(s.blogmonthfull));
    replaceAll(page, QStringLiteral("{blogmonth}"), toPageText(s.blogmonth));
    replaceAll(page, QStringLiteral("{currentyear}"),
               toPageText(dates.today(QStringLiteral("YYYY"))));
    replaceAll(page, updatedMarker, updatedMarker + toPageText(dates.timestamp()));
    replaceAll(page, newEntryMarker, merged);
    replaceAll(page, rssTitleMarker, rssTitleMarker + toPageText(v.rsstitle));
    WriteFileContents(page, v.blogTarget(folder.indexPage()));
    m_context.uploads.FTP(folder.indexPage());

    folder.redirect();
    MonthNavigation(m_context).blognav();

    m_context.settings.SetValue(lastBlogMonthKey(), s.blogmonth);
    monthStored = true;
}

void AddEntry::updateIndexPage(const QString& merged) {
    const PublicValues& v = m_context.values;
    BlogFolder folder(m_context);
    const QString indexPath = v.blogTarget(folder.indexPage());

    QString page = GetFileContents(indexPath);
    requirePlace(page, newEntryMarker, indexPath);

    // The stamp is renewed only between markers that stand before the entry's place, so that
    // neither the new entry nor older ones can be taken for the old stamp.
    const qsizetype entryAt = page.indexOf(newEntryMarker);
    const qsizetype p = page.indexOf(updatedMarker);
    if (p >= 0 && p + updatedMarker.size() <= entryAt) {
        // The end marker is looked for behind the opening one: one standing before it would
        // repeat the text between them.
        const qsizetype q = page.indexOf(updatedEndMarker, p + updatedMarker.size());
        if (q >= 0 && q + updatedEndMarker.size() > entryAt)
            throw MarkersOutOfOrder{indexPath};
        if (q < 0) {
            m_context.ui.message(
                MsgIcon::Exclamation, QStringLiteral("Last Updated Error"),
                QStringLiteral("Unable to set new updated date.  Please check the presence of "
                               "'<!--lastupdated-->' followed by '<!--/lastupdated-->' in your "
                               "index file."),
                MsgButtons::Ok);
        } else {
            page = page.left(p + updatedMarker.size()) +
                   toPageText(EntryDates(m_context).timestamp()) + page.mid(q);
        }
    }
    replaceAll(page, newEntryMarker, merged);
    WriteFileContents(page, indexPath);
    m_context.uploads.FTP(folder.indexPage());
}

void AddEntry::saveSessionReporting() {
    if (!m_saveSession)
        return;
    try {
        m_saveSession();
    } catch (const FileError& e) {
        m_context.ui.message(
            MsgIcon::Critical, title,
            QStringLiteral("The settings could not be saved: %1").arg(e.message()));
    }
}

} // namespace inkwick
