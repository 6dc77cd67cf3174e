// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/UploadList.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace inkwick {

// What one upload does with the list: the files it sends, the files it removes on the
// server, and the lines it leaves alone. Each file is named once. The list keeps a line at
// its first place when it is added again, so its order cannot say whether a file that has
// both kinds of line was last written or last renamed away; the blog folder can: a file
// that is there is sent, one that is gone is removed. Only a plain file reached without any
// symbolic link is sent: a link, or a file behind one, may lead outside the blog folder, so
// its line stays with the reason. Nothing in the upload's own folder on the server is sent
// or removed by a line either.
struct UploadPlan {
    struct Item {
        QString name;        // relative to the blog folder
        QStringList lines;   // every line of the list that this file stands for
        qint64 size = 0;     // sent files: as they were when the plan was made
        qint64 modified = 0; // nanoseconds since the epoch
    };
    struct Kept {
        QString line;
        QString reason;
    };

    QList<Item> sends;   // in the order of their first line
    QList<Item> deletes; // in the order of their first line
    QList<Kept> kept;    // lines that name no file to send or remove, with the reason
    qint64 bytes = 0;    // of all files to send

    static UploadPlan make(const QStringList& lines, const QString& blogFolder);

    // "'<line>': <reason>" for each kept line, as the end of a run names them.
    QStringList keptNotes() const;

    // Whether a file to send is still as it was when planned; one that was written again
    // since then is not confirmed by this run, so its line stays on the list.
    static bool unchanged(const Item& item, const QString& blogFolder);

    // The line prefix of files to remove on the server.
    static QString deletePrefix() { return UploadList::deletePrefix(); }

    // The hidden folder, beside the files on the server, that rsync writes files into until
    // they are put in place; no line may name it or anything in it.
    static QString workFolder() { return QStringLiteral(".inkwick-upload"); }
};

} // namespace inkwick
