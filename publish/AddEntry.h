#pragma once

#include "publish/PublishContext.h"
#include "settings/Session.h"

#include <QString>
#include <functional>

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
// A file that cannot be read, renamed, deleted or written is shown in one message box, with
// the file and the system's reason, and the command stops unpublished; what it wrote before
// stays written and listed. An index page, "~index.php" or "~blogentry.htm" with no place
// for the entry stops the command the same way, before the index page is touched; so does
// an index page whose last-updated markers enclose the entry's place (the stamp is renewed
// only between markers that stand before it). A feed
// that cannot be made is reported by the feed itself and does not stop the command.
class AddEntry {
public:
    // openOptions: shows the options dialog modally; used when the blog folder is missing.
    // saveSession: saves the whole session and the settings file, as shut-down does. It is
    // called once the entry is published (published() is then already true), and also when
    // the command stops after it changed the stored month, so that the settings file
    // matches the blog folder. It may throw FileError; the command shows the failure.
    AddEntry(PublishContext& context, std::function<void()> openOptions,
             std::function<void()> saveSession);

    AddEntryResult run(const QString& entryText);

    // Whether this run has published its entry; one run publishes at most one.
    bool published() const { return m_published; }

    // "Thank you for writing the blog entry for <entry title>.  Please upload ..."
    static QString closingText(const SessionValues& session);

    // The settings key of the month whose entries the index page shows.
    static QString lastBlogMonthKey() { return Session::lastBlogMonthKey(); }

private:
    void publish(const QString& entryText, bool& monthStored);
    QString mergedEntry(const QString& entryText) const;
    void freshIndexPage(const QString& storedMonth, bool indexExists, const QString& merged,
                        bool& monthStored);
    void updateIndexPage(const QString& merged);
    void saveSessionReporting();

    PublishContext& m_context;
    std::function<void()> m_openOptions;
    std::function<void()> m_saveSession;
    bool m_published = false;
};

} // namespace inkwick
