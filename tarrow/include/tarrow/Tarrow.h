// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <tarrow/Error.h>
#include <tarrow/Export.h>

#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <QtGlobal>

#include <optional>

class QWidget;

namespace tarrow {

// General utilities: file and folder tests, text and colour conversions, file names and
// dates, INI keys, file icons, and window and process helpers.
//
// The class keeps no state: every function works only on its arguments and on the system,
// any number of instances may exist, and copies of texts go in and out. Functions that
// fail throw tarrow::Error.
class TARROW_EXPORT Tarrow {
public:
    // True when OrigFile names an existing file (not a folder).
    bool FExists(const QString& OrigFile) const;

    // Whether OrigFile is the root of a mounted file system: 0 when it is not (a path that
    // does not exist, an ordinary folder, a drive letter such as "C:"), 1 when it is mounted
    // but cannot be read, 2 when it is mounted and readable.
    int DExists(const QString& OrigFile) const;

    // True when OrigFile names an existing folder.
    bool DirExists(const QString& OrigFile) const;

    // The colour number 0x00BBGGRR of one of sixteen colour names ("Black" ... "White",
    // matched exactly), or no value for any other text.
    std::optional<quint32> ColConv(const QString& Colour) const;

    // The folder that holds the existing file OrigFile, as an absolute path without a
    // trailing separator (except the root "/"). This file system has no short names: the
    // long ones are the short ones.
    QString ShortFileLocation(const QString& OrigFile) const;

    // The name of the existing file OrigFile, without its folder.
    QString ShortFile(const QString& OrigFile) const;

    // The absolute path of the existing file OrigPath.
    QString ShortPath(const QString& OrigPath) const;

    // Deletes the key Keyname from the section SectionName of the INI file INIFile (names
    // compared without regard to case). Only that key's line goes; every other byte of the
    // file stays as it was. A missing file, section or key changes nothing. Throws when an
    // existing file cannot be read or rewritten; every step of the rewrite is checked (all
    // bytes written, synced, renamed into place, the folder synced), and a failure before
    // the rename keeps the old file as it was.
    void RemoveINIKey(const QString& SectionName, const QString& Keyname,
                      const QString& INIFile) const;

    // The dates of an existing file: its birth time where the file system keeps one, else
    // the time of its last status change; its last access; its last modification.
    QDateTime FileCreated(const QString& File) const;
    QDateTime FileAccessed(const QString& File) const;
    QDateTime FileModified(const QString& File) const;

    // The absolute path of the existing folder OrigFolder.
    QString ShortFolder(const QString& OrigFolder) const;

    // The birth time (else the last status change) of the existing folder Folder.
    QDateTime FolderCreated(const QString& Folder) const;

    // The desktop's icon for the type of FileName at 16 and 32 pixels; a null pixmap when no
    // picture can be made. Pictures need a QGuiApplication: without one these throw Error
    // number Error::NoGuiApplication.
    QPixmap GetSmallIcon(const QString& FileName) const;
    QPixmap GetBigIcon(const QString& FileName) const;

    // Keeps the window of frm above normal windows (TopTF true) or ends that (false); its
    // place, size and visibility stay as they were.
    void TopMost(QWidget* frm, bool TopTF) const;

    // Runs the command line program_name (split into words as a shell would, but run without
    // a shell) and waits for the program to end, with the window of frm hidden meanwhile.
    // Throws Error number Error::StartTaskFailed, "Error starting task", when the program
    // cannot be started; the window then stays as it was.
    void ShellAndWait(QWidget* frm, const QString& program_name) const;

    // Plain text as HTML source: & > < " become character references, runs of spaces and
    // tabs become non-breaking spaces, and with CreateBRs every CR LF gets a "<br>" in front.
    QString PT2HTML(const QString& PT, bool CreateBRs) const;

    // Simple HTML back to plain text: "<BR>" and "<br>" become CR LF, and the references
    // &amp; &gt; &lt; &quot; &nbsp; become their characters ("&amp;" first).
    QString HTML2PT(const QString& HTML) const;

    // EStr with every %NAME% replaced by the value of the environment variable NAME (names
    // are case-sensitive; an unset variable and the empty name "%%" give the empty text).
    QString Env2Str(const QString& EStr) const;
};

} // namespace tarrow
