// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishContext.h"
#include "publish/RssFeed.h"
#include "publish/Transaction.h"
#include "settings/Session.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace inkwick {

// What the window does after Add Entry to Blog: once the entry is published it locks the
// editor (the File and Tools menus, the button groups, a read-only entry box) and shows the
// closing text in the entry box.
struct AddEntryResult {
    bool published = false;
    QString closingText; // empty unless published
};

// "Add Entry to Blog": merges the entry into the index page (starting a fresh one, and
// archiving the old one under its month's name, when a new month has begun), regenerates
// the month navigation, header, footer and feed, writes "blogpreview.htm", and lists every
// file it writes for upload.
//
//     AddEntry add(ctx, [&] { openOptions(); }, [&] { saveSession(); });
//     const AddEntryResult r = add.run(txtEntry->text());
//     if (r.published) lockEditor(r.closingText);
//
// Every file is first written beside its target and the whole set then put in place as one
// Transaction: a file that cannot be read or written, an index page, "~index.php" or
// "~blogentry.htm" with no place for the entry, an index page whose last-updated markers
// enclose the entry's place (the stamp is renewed only between markers that stand before
// it), or a month page that would be replaced, stops the command with a message and leaves the blog
// folder as it was, the entry still in the editor. A feed that cannot be read is reported by the
// feed itself and does not stop the command. The upload list and the stored month change only once
// every file is in place.
class AddEntry {
public:
    // openOptions: shows the options dialog modally; used when the blog folder is missing.
    // saveSession: saves the whole session and the settings file, as shut-down does. It is
    // called once the entry is published (published() is then already true) and after an
    // interrupted Add Entry was completed. It may throw FileError; the command shows it.
    AddEntry(PublishContext& context, std::function<void()> openOptions,
             std::function<void()> saveSession);

    AddEntryResult run(const QString& entryText);

    // Finishes an Add Entry that a crash interrupted (start-up calls this once the blog
    // folder is known) and tells the person what became of it. A change of Options that a
    // crash interrupted is finished or undone the same way; then the page extension and the
    // index page name in the settings follow the folder, and the session is saved. After Completed
    // the upload list and the stored month follow the blog folder, the session says that no entry
    // is under way, and the session has been saved.
    enum class Recovered { Nothing, Completed, RolledBack, Refused, Failed };
    Recovered recover() { return recover(Transaction::StaleFiles::Remove); }
    // recover() at start-up, holding the blog folder's lock (another program on the same
    // folder may be adding an entry right now: its files are then left alone).
    static void recoverLocked(PublishContext& context, std::function<void()> saveSession);

    // Whether this run has published its entry; one run publishes at most one.
    bool published() const { return m_published; }
    // Whether this command's commit failed and left its journal for a later finish. The next
    // command for the same entry is told so: finishing that journal then publishes its entry,
    // where any other journal is an earlier entry's, finished before this one is added.
    bool leftJournal() const { return m_journalLeft; }
    void resumeAfterLeftJournal() { m_journalLeft = true; }
    // How the feed is made (Best by default); the benchmarks weigh the splice with Rebuilt.
    void setFeedMethod(RssFeed::Method method) { m_feedMethod = method; }

    // "Thank you for writing the blog entry for <entry title>.  Please upload ..."
    static QString closingText(const SessionValues& session);

    // The settings key of the month whose entries the index page shows.
    static QString lastBlogMonthKey() { return Session::lastBlogMonthKey(); }

private:
    // inEditor: the entry finished is the one the editor holds (at start-up, or after this
    // run's own commit left the journal); then no entry is under way any more.
    Recovered recover(Transaction::StaleFiles stale, bool inEditor = true);
    // What the transaction leaves for the upload list and the settings.
    struct Outcome {
        QStringList uploads;
        std::optional<QString> storedMonth;
        QString archive; // the month page the old index page becomes, if any
    };
    void stage(const QString& entryText, Transaction& t, Outcome& out);
    QString read(const Transaction& t, const QString& leaf) const;
    QByteArray readBytes(const Transaction& t, const QString& leaf) const;
    void put(Transaction& t, const QString& leaf, const QByteArray& bytes) const;
    void put(Transaction& t, const QString& leaf, const BytePieces& pieces,
             const QList<QByteArray>& held) const;
    void copyMissingTemplates(Transaction& t, Outcome& out);
    QString mergedEntry(const QString& entryTemplate, const QString& entryText,
                        const QString& bookmark) const;
    // page: the index template, or the index page, as read for the entry's anchor.
    void freshIndexPage(Transaction& t, QString page, const QString& storedMonth, bool indexExists,
                        const QString& merged, Outcome& out);
    // The index page is handled as its bytes: it may be megabytes, and the entry is spliced in.
    void updateIndexPage(Transaction& t, const QByteArray& page, const QByteArray& merged,
                         Outcome& out);
    void requireNoArchiveAt(const QString& leaf) const;
    // The description and preview card of the index page, and of the archive it leaves.
    void previewCards(Transaction& t, const QString& entryText, const Outcome& out);
    // The month pages as they are once this entry is in, in order.
    QStringList monthPagesAfter(const Transaction& t) const;
    QString navigationText(const Transaction& t) const;
    void staticForm(Transaction& t, const QString& header, const QString& footer, Outcome& out);
    void apply(const Outcome& out);
    // A recovered change of Options: the settings follow the folder, the person is told.
    Recovered settleOptions(const Transaction::Recovery& recovery);
    bool saveSessionReporting();

    PublishContext& m_context;
    std::function<void()> m_openOptions;
    std::function<void()> m_saveSession;
    RssFeed::Method m_feedMethod = RssFeed::Method::Best;
    bool m_published = false;
    bool m_journalLeft = false;
};

} // namespace inkwick
