// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace inkwick {

// The run's folder of files to send: what the tool (rsync, rclone) reads instead of the blog
// folder, so that only plain files of the blog folder reached without any symbolic link are
// sent, whatever appears there later.
class UploadStage {
public:
    // How a file of the blog folder went into the run's folder.
    struct Staged {
        enum class Result { Staged, Refused, Missing, Failed };
        Result result = Result::Failed;
        QString reason; // Refused: why it is not sent; Failed: the system's reason
        QString file;   // Failed: the file the reason is about
        struct stat st {};
    };

    // Puts the blog folder's file `name` into the folder `stageDir` (a descriptor) as what is
    // sent: a hard link to the very file (or, where there can be none or `hardLinks` is
    // false, a copy of it), reached without following any symbolic link.
    static Staged put(const QString& blogFolder, const QString& name, int stageDir, bool hardLinks);
    // Every parent folder of the names below root.
    static bool makeParents(const QString& root, const QStringList& names);
};

} // namespace inkwick
