// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishContext.h"
#include "publish/PublishedEntry.h"
#include "publish/Transaction.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace inkwick {

// Correcting an entry already on the blog: its text replaced, or the entry taken out. Either is
// one Transaction, as Add Entry is, under the blog folder's lock: the entry's page and the feed
// (its item keeps guid, link, title and date; a deleted one's item goes) change together or not
// at all, and a crash is finished or undone at the next start. Nothing else is written. A
// deleted entry is kept first in `deletedFolder` as "<anchor>-<date-time>.htm".
//
//     EntryChange change(ctx, AppPaths::stateFolder() + "/deleted", saveSession);
//     const std::optional<QString> text = change.open(entry);   // into the editor
//     ...
//     change.update(entry, *text, edited);                      // or change.remove(entry)
class EntryChange {
public:
    // saveSession: saves the session and the settings file, as after Add Entry (the upload
    // list must outlast a crash). It may throw FileError.
    EntryChange(PublishContext& context, QString deletedFolder, std::function<void()> saveSession);

    // The entry's own text as it was typed; nothing (and the person is told) when its page
    // cannot be read or the entry is no longer on it.
    std::optional<QString> open(const PublishedEntry& entry);
    // The entry gets `text`. `opened` is what open() gave: an entry changed since, in another
    // editor, is not overwritten. False (and the person is told why) when nothing changed.
    bool update(const PublishedEntry& entry, const QString& opened, const QString& text);
    // Asks once, naming the entry; then takes it off its page and out of the feed.
    bool remove(const PublishedEntry& entry);
    // Where the last remove() kept the deleted entry.
    const QString& keptAs() const { return m_keptAs; }

    // How the list and the questions name an entry: its date, and its title when it has one.
    static QString nameOf(const PublishedEntry& entry);

    // What the journal of a correction holds, for the start-up that finds one.
    static bool isIn(const Transaction::Notes& notes);
    static bool isKey(const QString& key);
    static QString noteFault(const QString& key, const QString& value);
    // What the start-up tells the person once the correction is finished or undone.
    static QString told(const Transaction::Notes& notes, bool finished);
    // The files the finished correction lists for upload.
    static QStringList uploadsOf(const Transaction::Notes& notes);

private:
    // text: the new text, or nothing to delete.
    bool change(const PublishedEntry& entry, const QString* opened, const QString* text);
    bool changeLocked(const PublishedEntry& entry, const QString* opened, const QString* text);
    std::optional<PublishedEntry> locate(const QByteArray& page, const PublishedEntry& wanted,
                                         int* sameAnchor) const;
    QString keepDeleted(const PublishedEntry& entry, QByteArrayView block);
    bool saveSessionReporting(const QString& title);

    PublishContext& m_context;
    QString m_deletedFolder;
    std::function<void()> m_saveSession;
    QString m_keptAs;
};

} // namespace inkwick
