// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishContext.h"
#include "publish/Transaction.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace inkwick {

class UploadList;

// The blog folder as it will be once a Transaction is committed, for a command whose
// renames and regenerated pages go in together or not at all (Options). Reads see what is
// staged first, a renamed page under its new name and nothing under its old one; every
// write and rename goes into the transaction, and the upload lines it makes are collected
// for the caller to list once the commit has gone through.
//
//     Transaction t(blog, ops);
//     StagedFolder folder(ctx, t);
//     folder.rename("2026_11.php", "2026_11.htm");  // "2026_11.htm", "DELETE: 2026_11.php"
//     folder.write("blognav.htm", nav);             // reads of "blognav.htm" give nav now
//     t.commit();
//     StagedFolder::addTo(ctx.uploads, folder.uploads());
//
// File failures throw FileError naming the file and the reason.
class StagedFolder {
public:
    StagedFolder(PublishContext& context, Transaction& transaction);

    // What the leaf holds once the change is made; nothing for a missing or removed one.
    QByteArray read(const QString& leaf) const;
    QString text(const QString& leaf) const { return QString::fromLatin1(read(leaf)); }
    // Whether a file stands under the leaf once the change is made.
    bool exists(const QString& leaf) const;

    // The leaf gets the bytes and is listed for upload.
    void write(const QString& leaf, const QByteArray& bytes);
    // The same, only when the bytes differ from what the leaf holds; whether it was written.
    bool update(const QString& leaf, const QByteArray& bytes);
    // The leaf gets the bytes without being listed: a template that only this program reads.
    void writeUnlisted(const QString& leaf, const QByteArray& bytes);
    // The file `from` becomes `to`, a name nothing stands for: `to` is listed, and `from`
    // as a "DELETE: " line.
    void rename(const QString& from, const QString& to);

    // Every template the folder lacks, from the master folder: rss.png and blog.css listed.
    // A master that is missing throws FileError.
    void copyMissingTemplates();

    // The month pages under the extension in force, as the folder will hold them, in the
    // order BlogFolder::monthPages() gives.
    QStringList monthPages() const;

    // The upload lines, in the order the files were staged.
    const QStringList& uploads() const { return m_uploads; }
    // Puts the lines on the list: a file sent again is no longer removed on the server, and
    // a file removed there is no longer sent.
    static void addTo(UploadList& list, const QStringList& lines);

private:
    void stage(const QString& leaf, const QByteArray& bytes);
    void list(const QString& line);

    PublishContext& m_context;
    Transaction& m_t;
    QHash<QString, QString> m_movedFrom; // new name -> old name, for pages renamed as they are
    QStringList m_uploads;
};

} // namespace inkwick
