// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileOps.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace inkwick {

// Whole-file reads and durable writes, the one place every file of the program goes
// through. Every step of a write is checked (all bytes written, data synced, renamed, the
// folder synced); any failure keeps the old file, leaves no temporary file behind and
// throws FileError with the file and the system's reason.

// The file's bytes; a missing file reads as nothing and is not created.
QByteArray readFileBytes(const QString& file);
// The bytes of an open file, named `file` in errors. With `most` set, no more than most + 1
// bytes are read, so a caller can tell a file larger than it accepts without holding it.
QByteArray readOpenFileBytes(int fd, const QString& file, qsizetype most = -1);

// Replaces the file with the bytes: written and synced beside it under a temporary name,
// renamed over it, then the folder synced. The old file's permissions are kept; a symbolic
// link is kept and the file it points to replaced.
void writeFileBytes(const QByteArray& bytes, const QString& file, FileOps& ops = FileOps::system());

// Creates a new file with the bytes, never through a symbolic link: any name already in
// use, a dangling link included, counts as taken and gives false, with nothing written.
// The file appears whole or not at all. Other failures throw FileError.
bool writeNewFileBytes(const QByteArray& bytes, const QString& file,
                       FileOps& ops = FileOps::system());

// Bytes laid end to end: a page written as pieces of the page it replaces with the new parts
// between them, never first copied into one buffer.
using BytePieces = QList<QByteArrayView>;

// Temporary files are ".inkwick-<leaf>.<random>.tmp" beside their target, so a start-up
// after a crash can tell them from the person's own files, and uploads can leave them out.
bool isTemporaryName(const QString& leaf);

// A fresh temporary name beside the target (nothing is created).
QString temporaryPathFor(const QString& target);

// Removes the temporary files that an interrupted write left in the folder and returns
// their leaf names. A folder that cannot be read gives an empty list.
QStringList removeStaleTemporaryFiles(const QString& folder, FileOps& ops = FileOps::system());

// Syncs the folder's entries, so renames and removals in it survive a power cut.
void syncFolder(const QString& folder, FileOps& ops = FileOps::system());

// The bytes of a target written and synced beside it under a temporary name, not yet in
// its place. The temporary file is removed when the object goes unless it was renamed into
// place or released.
//
// With Sync::Later the file is written but left open and unsynced, so that the files of one
// change are synced together: startWriteback() on each, then syncData() on each, lets the
// device work on all of them at once rather than one after the other.
class TempFile {
public:
    enum class Sync { Now, Later };
    // Throws FileError naming the target; nothing is left behind then. The temporary file
    // gets the target's permissions when the target exists.
    TempFile(const QByteArray& bytes, const QString& target, FileOps& ops = FileOps::system(),
             Sync sync = Sync::Now);
    // The pieces, one after the other, as the file's bytes.
    TempFile(const BytePieces& pieces, const QString& target, FileOps& ops = FileOps::system(),
             Sync sync = Sync::Now);
    ~TempFile();
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&&) = delete;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const QString& path() const { return m_path; }
    const QString& target() const { return m_target; }
    // What the target's name stood for when the file was made (lstat's st_mode), 0 for a
    // name not taken.
    mode_t targetMode() const { return m_targetMode; }
    // The temporary file's inode, which tells later whether a name stands for it.
    quint64 inode() const { return m_inode; }
    // Whether the data still waits for syncData().
    bool unsynced() const { return m_fd >= 0; }

    // For Sync::Later: starts the data on its way to the device (a hint, nothing waits).
    void startWriteback();
    // For Sync::Later: syncs the data and closes the file; throws FileError naming the
    // target (the temporary file stays for the destructor to remove). Nothing when synced.
    void syncData();

    // Renames the temporary file over the target (the folder is not synced here).
    void renameIntoPlace();
    // Hands the temporary file over to someone else (a journal that names it); one not yet
    // synced is closed unsynced.
    void release();

private:
    QString m_path;
    QString m_target;
    FileOps* m_ops;
    int m_fd = -1; // open until synced, with Sync::Later
    mode_t m_targetMode = 0;
    quint64 m_inode = 0;
};

} // namespace inkwick
