// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "upload/UploadDestination.h"

#include <QString>
#include <QStringList>

namespace inkwick {

// What one upload is asked to do, whatever the destination.
struct UploadJob {
    QString blogFolder;
    QStringList lines; // the files-to-upload list as it stands
    UploadDestination destination;
    // The entry whose month page is on the list, for a destination that keeps a history
    // (git's commit message): its heading, "Tuesday 1st December 2026", and its bookmark.
    QString entry{};
    QString entryMark{};
    // The blog's index page ("index.php"), which an upload that cannot put files in place
    // together sends after the pages it links to.
    QString indexPage{};
};

struct UploadProgress {
    QString currentFile; // being sent, or being removed when `removing`
    bool removing = false;
    int filesDone = 0; // sent (or found up to date) or removed
    int filesTotal = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
};

struct UploadOutcome {
    enum class Result { Done, Failed, Cancelled };
    Result result = Result::Done;
    // For Failed the reason; for Done, lines the run had to leave on the list, if any.
    QString message;

    // How a run ended: cancelled, failed for `failure`, or done, naming the lines that stay.
    static UploadOutcome of(bool cancelled, const QString& failure, const QStringList& staying) {
        UploadOutcome outcome;
        if (cancelled) {
            outcome.result = Result::Cancelled;
        } else if (!failure.isEmpty()) {
            outcome.result = Result::Failed;
            outcome.message = failure;
        } else if (!staying.isEmpty()) {
            outcome.message = QStringLiteral("These lines stay on the list:\r\n") +
                              staying.join(QStringLiteral("\r\n"));
        }
        return outcome;
    }
};

} // namespace inkwick
