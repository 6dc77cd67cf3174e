// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/EntryChange.h"

#include "core/BlogFolderLock.h"
#include "core/FileBytes.h"
#include "core/FileError.h"
#include "core/PageText.h"
#include "core/TextFile.h"
#include "core/UploadList.h"
#include "publish/EntryShape.h"
#include "publish/EntrySummary.h"
#include "publish/RssFeed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace inkwick {

namespace {

// Replaces the text of a published entry, or takes the entry out, together with its item in the
// feed. update() and remove() both go through change(), which takes the folder lock, to
// changeLocked(), which finds the entry afresh, gathers the new page and feed in one Transaction
// and commits them. After the commit the upload list is extended, the session saved and the
// transaction finished, in that order. The notes put in the journal are read back by the static
// functions at the end, which tell a later start what was interrupted.
const QString updateTitle = QStringLiteral("Update Published Entry");
const QString deleteTitle = QStringLiteral("Delete Published Entry");

// What the journal keeps for a start-up that finishes an interrupted correction.
const QString correctionNote = QStringLiteral("correction"); // "update" or "delete"
const QString entryNote = QStringLiteral("entry");           // how the entry is named
const QString uploadsNote = QStringLiteral("uploads");
const QString updateValue = QStringLiteral("update");
const QString deleteValue = QStringLiteral("delete");

// Whatever is not "update" counts as a deletion here; noteFault() is what narrows the note to the
// two known values.
bool isUpdate(const Transaction::Notes& notes) {
    return Transaction::noteOf(notes, correctionNote) == updateValue;
}

// A name made of the anchor that stays one plain file name, whatever the page held.
QString fileNameOf(const QString& anchor) {
    QString name;
    // At most 100 characters are used, and each one outside ASCII letters, digits, "_" and "-"
    // becomes "_": "a/b.c" gives "a_b_c". Different anchors can therefore end in the same name,
    // which keepDeleted() settles by numbering.
    for (const QChar c : anchor.left(100)) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                           c == QLatin1Char('_') || c == QLatin1Char('-');
        name += plain ? c : QLatin1Char('_');
    }
    return name.isEmpty() ? QStringLiteral("entry") : name;
}

} // namespace

EntryChange::EntryChange(PublishContext& context, QString deletedFolder,
                         std::function<void()> saveSession)
    : m_context(context), m_deletedFolder(std::move(deletedFolder)),
      m_saveSession(std::move(saveSession)) {}

// The anchor stands in for a missing date, so that messages and the journal still name the entry
// by something.
QString EntryChange::nameOf(const PublishedEntry& entry) {
    QString name = entry.date.isEmpty() ? entry.anchor : entry.date;
    if (!entry.title.isEmpty())
        name += QStringLiteral(", \"") + entry.title + QLatin1Char('"');
    return name;
}

// Parses the page anew with the blog's entry template and picks the entry by anchor and
// occurrence; the offsets stored in `wanted` are not used. Latin-1 turns each byte into exactly
// one character, so the offsets found in the string also hold for the page's bytes, which the
// callers cut by them.
std::optional<PublishedEntry>
EntryChange::locate(const QByteArray& page, const PublishedEntry& wanted, int* sameAnchor) const {
    const EntryShape shape(
        QString::fromLatin1(m_context.values.readBlogFile(QStringLiteral("~blogentry.htm"))));
    std::optional<PublishedEntry> found;
    int same = 0;
    for (const PublishedEntry& e :
         shape.find(QString::fromLatin1(page), wanted.page, wanted.month)) {
        if (e.anchor != wanted.anchor)
            continue;
        // The loop runs on after a match, because the feed needs the full count of entries that
        // share the anchor.
        ++same;
        if (e.occurrence == wanted.occurrence)
            found = e;
    }
    if (sameAnchor)
        *sameAnchor = same;
    return found;
}

// Takes no lock and changes nothing. The text it returns is what changeLocked() later compares
// with the page, so it has to come back unaltered as `opened`.
std::optional<QString> EntryChange::open(const PublishedEntry& entry) {
    try {
        const QByteArray page = m_context.values.readBlogFile(entry.page);
        const std::optional<PublishedEntry> found = locate(page, entry, nullptr);
        if (found && found->editable())
            return EntryShape::typedText(
                QString::fromLatin1(page.mid(found->textFrom, found->textTo - found->textFrom)));
        const QString file = m_context.values.blogFile(entry.page);
        FileError::inContent(
            file,
            QStringLiteral("The entry of %1 cannot be opened: %2.")
                .arg(nameOf(entry), found ? found->notEditable
                                          : QStringLiteral("it is no longer on '%1'").arg(file)))
            .show(m_context.ui, updateTitle);
    } catch (const FileError& e) {
        e.show(m_context.ui, updateTitle, QStringLiteral("The entry cannot be opened: "));
    }
    return std::nullopt;
}

bool EntryChange::update(const PublishedEntry& entry, const QString& opened, const QString& text) {
    return change(entry, &opened, &text);
}

bool EntryChange::remove(const PublishedEntry& entry) {
    const QString question =
        QStringLiteral("Delete the entry of %1 from the blog?\n\nIt is taken off '%2' and out of "
                       "the feed, and the changed files are listed for upload.  Its text is kept "
                       "in '%3'; the pictures it shows stay in the blog folder.")
            .arg(nameOf(entry), entry.page, m_deletedFolder);
    if (m_context.ui.message(MsgIcon::Question, deleteTitle, question, MsgButtons::YesNo) !=
        MsgResult::Yes)
        return false;
    return change(entry, nullptr, nullptr);
}

// A null `text` means deletion, here and in changeLocked(). `done` stays false when the action
// does not run to its end, so the caller then hears that nothing changed.
bool EntryChange::change(const PublishedEntry& entry, const QString* opened, const QString* text) {
    bool done = false;
    BlogFolderLock::run(
        m_context.values.blog, m_context.ui, text ? updateTitle : deleteTitle,
        [&] { done = changeLocked(entry, opened, text); }, m_context.lockWaitMs,
        text ? QStringLiteral("The text stays in the editor.") : QString());
    return done;
}

QString EntryChange::keepDeleted(const PublishedEntry& entry, QByteArrayView block) {
    if (!QDir().mkpath(m_deletedFolder))
        throw FileError(m_deletedFolder, QStringLiteral("the folder cannot be made"));
    const QString stamp = m_context.clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base =
        m_deletedFolder + QLatin1Char('/') + fileNameOf(entry.anchor) + QLatin1Char('-') + stamp;
    // The comment put before the block records the page and the entry's name, since the block
    // alone does not say which page it was cut from.
    const QByteArray bytes =
        fileBytesOf(QStringLiteral("<!-- Deleted from %1: %2 -->\r\n")
                        .arg(toPageText(entry.page), toPageText(nameOf(entry)))) +
        block.toByteArray();
    // The first try has no number, the next ones end in "-2", "-3" and so on. A name that is taken
    // makes the write return false and the loop go on, so an earlier copy is never overwritten.
    for (int n = 1;; ++n) {
        const QString path =
            base + (n == 1 ? QString() : QLatin1Char('-') + QString::number(n)) + ".htm";
        try {
            if (writeNewFileBytes(bytes, path, m_context.files))
                return path;
        } catch (const FileError&) {
            // The name was free: whatever stands there now is this copy, not yet sure to last.
            QFile::remove(path);
            // The caller has not received the path yet and could not remove the file itself, which
            // is why the removal happens here before the error goes on.
            throw;
        }
    }
}

// Must run under the folder lock, as change() arranges. Returns false as long as nothing has been
// committed, and true from the commit on, even if saving the session or finishing fails
// afterwards.
bool EntryChange::changeLocked(const PublishedEntry& entry, const QString* opened,
                               const QString* text) {
    const QString& title = text ? updateTitle : deleteTitle;
    PublicValues& v = m_context.values;
    const QString what = text ? QStringLiteral("updated") : QStringLiteral("deleted");
    const QString kept = text ? QStringLiteral("  The text stays in the editor.") : QString();
    if (QFileInfo::exists(v.blogFile(Transaction::journalLeaf()))) {
        // Another change was interrupted: it is finished, or undone, first.
        FileError::inContent(v.blogFile(Transaction::journalLeaf()),
                             QStringLiteral("The entry was not %1: the blog folder holds an "
                                            "unfinished change, which Inkwick finishes when it "
                                            "next starts.%2")
                                 .arg(what, kept))
            .show(m_context.ui, title);
        return false;
    }
    // Declared outside the try, like the transaction, because the handler needs both to decide
    // whether the kept copy may go.
    QString keptAs;
    Transaction t(v.blog, m_context.files);
    QStringList uploads;
    QString feedNote;
    try {
        // The page is read again under the lock, as it may have changed since the entry was listed
        // or opened.
        const QByteArray page = v.readBlogFile(entry.page);
        int sameAnchor = 0;
        const std::optional<PublishedEntry> found = locate(page, entry, &sameAnchor);
        // The order matters: the later cases dereference `found`. The text is compared in its
        // typed form, the same form open() returned; a deletion passes no `opened` and skips that
        // comparison. An empty reason means the change may go ahead.
        const QString reason =
            !found ? QStringLiteral("it is no longer on '%1'").arg(v.blogFile(entry.page))
            : !found->editable() ? found->notEditable
            : opened && EntryShape::typedText(QString::fromLatin1(
                            page.mid(found->textFrom, found->textTo - found->textFrom))) != *opened
                ? QStringLiteral("it was changed on '%1' since it was opened")
                      .arg(v.blogFile(entry.page))
                : QString();
        if (!reason.isEmpty()) {
            FileError::inContent(v.blogFile(entry.page),
                                 QStringLiteral("The entry of %1 was not %2: %3.%4")
                                     .arg(nameOf(entry), what, reason, kept))
                .show(m_context.ui, title);
            return false;
        }

        QByteArray changed;
        if (text) {
            // Only the bytes from textFrom up to, but not including, textTo are exchanged. With 10
            // and 15, bytes 0 to 9 stay, 10 to 14 give way to the new text, and the rest follows
            // from 15.
            changed = page.left(found->textFrom) + fileBytesOf(toPageText(*text)) +
                      page.mid(found->textTo);
        } else {
            // The copy is on disk before the entry leaves the page, so a failure here stops the
            // deletion. From now on, each way out without a commit has to deal with this file.
            keptAs = keepDeleted(entry, QByteArrayView(page).sliced(
                                            found->blockFrom, found->blockTo - found->blockFrom));
            // A deletion cuts the whole block, markup included, whereas an update touches only the
            // text inside it.
            changed = page.left(found->blockFrom) + page.mid(found->blockTo);
        }
        v.blogFile(entry.page); // a plain name
        t.write(entry.page, changed);
        if (!t.replacesPlainFile(entry.page))
            v.blogTarget(entry.page);
        uploads.append(entry.page);

        const QString summary = text ? EntrySummary::make(*text, v.blogfolurl) : QString();
        RssFeed rss(m_context);
        if (text)
            rss.setWholeEntry(EntrySummary::absoluteLinks(*text, v.blogfolurl));
        // Several entries can share an anchor, so the occurrence goes along with the number of
        // entries that have it. The null summary marks a deletion.
        const RssFeed::Corrected feed = rss.corrected(entry.month, entry.anchor, entry.occurrence,
                                                      sameAnchor, text ? &summary : nullptr);
        switch (feed.result) {
        case RssFeed::Correction::Changed:
            v.blogFile(RssFeed::leafName());
            t.write(RssFeed::leafName(), feed.text.pieces, feed.text.held);
            if (!t.replacesPlainFile(RssFeed::leafName()))
                v.blogTarget(RssFeed::leafName());
            uploads.append(RssFeed::leafName());
            break;
        // The page change is only staged at this point, so leaving before the commit drops it. A
        // plain return does not pass through the handler below, hence the copy is removed here.
        case RssFeed::Correction::Unreadable:
            if (!keptAs.isEmpty())
                QFile::remove(keptAs);
            FileError::inContent(
                v.blogFile(RssFeed::leafName()),
                QStringLiteral("The entry of %1 was not %2: the feed '%3' "
                               "cannot be changed with it (%4).%5")
                    .arg(nameOf(entry), what, v.blogFile(RssFeed::leafName()), feed.reason, kept))
                .show(m_context.ui, title);
            return false;
        // Doubt about the feed does not stop the correction: the page is committed alone and the
        // person is told at the end.
        case RssFeed::Correction::InDoubt:
            feedNote = QStringLiteral("  Which item of the feed is this entry's could not be "
                                      "told, so the feed was left as it is.");
            break;
        // With no item for this entry, the page changes alone and no message is shown.
        case RssFeed::Correction::NoItem:
            break;
        }
        // The notes have to be set before commit(), since they travel in the journal that a later
        // start reads.
        t.setNote(correctionNote, text ? updateValue : deleteValue);
        // The name comes from the page: nothing in it may keep the next start from reading
        // the journal.
        QString name = nameOf(entry).left(200);
        // The cut to 200 characters and this removal match the limits that noteFault() checks;
        // change them together, or a name written here could be refused when read.
        name.removeIf([](QChar c) { return c.unicode() < 0x20; });
        t.setNote(entryNote, name);
        // One name per line; uploadsOf() splits at the same character.
        t.setNote(uploadsNote, uploads.join(QLatin1Char('\n')));
        t.commit();
    } catch (const FileError& e) {
        // If a journal is left, the next start may still complete the deletion, and the copy would
        // then be the only place holding the entry. It is removed only when no journal remains.
        const bool left = t.leftJournal();
        if (!keptAs.isEmpty() && !left)
            QFile::remove(keptAs); // the entry is still on its page
        e.show(m_context.ui, title, QStringLiteral("The entry could not be %1: ").arg(what),
               QStringLiteral("\n\n%1%2")
                   .arg(left ? QStringLiteral("The blog folder is set right when Inkwick next "
                                              "starts.")
                             : QStringLiteral("Nothing in the blog folder was changed."),
                        kept));
        return false;
    }

    // Set only after a commit, so a failed attempt leaves the earlier path in place, while a
    // successful update empties it.
    m_keptAs = keptAs;
    // The files are listed before the session is saved, so that the saved list includes them. The
    // transaction is finished only after that save succeeded.
    m_context.uploads.add(uploads);
    if (saveSessionReporting(title)) {
        try {
            t.finish();
        } catch (const FileError& e) {
            // Only a warning, because the entry itself has already been changed.
            e.warn(m_context.ui, title, QStringLiteral("The entry was %1, but ").arg(what));
        }
    }
    if (!feedNote.isEmpty())
        m_context.ui.message(MsgIcon::Information, title,
                             QStringLiteral("The entry was %1.%2").arg(what, feedNote));
    return true;
}

bool EntryChange::saveSessionReporting(const QString& title) {
    // Without a callback there is nothing to save, which counts as success and lets the
    // transaction be finished.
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

bool EntryChange::isIn(const Transaction::Notes& notes) {
    return !Transaction::noteOf(notes, correctionNote).isEmpty();
}

// The uploads note is not among these keys, so it does not count as one of the correction's own.
bool EntryChange::isKey(const QString& key) {
    return key == correctionNote || key == entryNote;
}

// Returns an empty string for a sound value. Any key other than the correction is judged as an
// entry name, so pass only keys that isKey() accepts.
QString EntryChange::noteFault(const QString& key, const QString& value) {
    if (key == correctionNote)
        return value == updateValue || value == deleteValue
                   ? QString()
                   : QStringLiteral("'%1' is no correction of an entry").arg(value.left(40));
    const bool control =
        std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x20; });
    // Exactly 200 characters still pass, the longest name changeLocked() writes.
    return control || value.size() > 200 ? QStringLiteral("it names no entry") : QString();
}

// `finished` tells a correction that was completed from one that was rolled back; only the first
// message speaks of uploads.
QString EntryChange::told(const Transaction::Notes& notes, bool finished) {
    const QString entry = Transaction::noteOf(notes, entryNote);
    const QString what = isUpdate(notes) ? QStringLiteral("update") : QStringLiteral("deletion");
    if (finished)
        return QStringLiteral("The %1 of the entry of %2 had not been finished when Inkwick last "
                              "stopped.  It has now been made, and its files are listed for "
                              "upload.")
            .arg(what, entry);
    return QStringLiteral("The %1 of the entry of %2 had not been finished when Inkwick last "
                          "stopped.  The blog folder has been put back as it was before; the "
                          "entry is as it was.")
        .arg(what, entry);
}

QStringList EntryChange::uploadsOf(const Transaction::Notes& notes) {
    // Skipping empty parts makes an empty note give an empty list instead of one nameless file.
    return Transaction::noteOf(notes, uploadsNote).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace inkwick
