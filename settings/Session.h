// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EditorLook.h"
#include "core/FileError.h"
#include "core/PublicValues.h"
#include "core/SessionValues.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace inkwick {

class SettingsFile;
class UploadList;

// The keys of the settings file and the order in which a run reads and writes them.
// Load and save exchange plain data with the caller, never a widget.
//
// Start-up:   settings.LoadFile(values.datfile); Session::load(settings, ...);
// Shut-down:  Session::save(settings, snapshot) -- also right after Add Entry and after the
//             options dialog's OK, so a crash never leaves a stale file behind.
class Session {
public:
    // Entries of the picture size list: "Small" .. "Actual" are choices 0 to 6.
    static constexpr int PicSizeCount = 7;

    // Reads every value in the fixed order. Names that become paths in the blog folder (the
    // index page, the extension, the months) are cleaned as the options dialog cleans them,
    // the stored month "lastblogmonth" in the store itself; a blog folder that is not a full
    // path ("~" and "~/..." are the home folder) is taken as not set. Keys of the values and the
    // session give their defaults when absent; a value that does not convert, and any absent key of
    // the editor's look, leaves what the caller passed in (start from default-constructed values).
    // Saved upload items go through UploadList::add, so names already listed are skipped;
    // an item that is no path inside the blog folder (UploadList::lineFault) is left off and
    // reported, an empty one (a gap in the numbering) is left off without a word.
    // picSizeIndex becomes a stored choice 0..6 (absent counts as 0), is reset by a stored
    // -1, and is left as it was by any other value; the caller applies a choice as if the
    // person had made it.
    struct LoadReport {
        struct Refused {
            QString line;
            QString reason;
        };
        QList<Refused> refusedUploads; // in the order of the settings file
        // A blog folder stored as a relative path (as an earlier version could store it)
        // that names a folder under the home folder: start-up offers it. Empty otherwise.
        QString blogUnderHome;
        // What to tell the person, naming the settings file and the lines; empty when
        // nothing was left off.
        QString message(const QString& datfile) const;
    };
    static LoadReport load(SettingsFile& settings, PublicValues& values, SessionValues& session,
                           UploadList& uploads, EditorLook& look, std::optional<int>& picSizeIndex);

    // The settings key of the month whose entries the index page shows.
    static QString lastBlogMonthKey() { return QStringLiteral("lastblogmonth"); }

    // The largest sides a published picture may be given, 0 (no limit) first.
    static QList<int> largestSideChoices();

    // The file pattern of month pages for an extension: "20*." + ext.
    static QString monthFilePattern(const QString& ext);

    // Everything save writes, taken from the main window at the time of saving.
    struct Snapshot {
        PublicValues values; // datfile, htmfile and the three feed values are used
        SessionValues session;
        QStringList uploads; // in list order
        EditorLook look;
        std::optional<int> picSizeIndex; // none is written as -1
        QString entryText;
        // False once an entry was added in this run: then only shortdate "new" is written
        // and the saved entry and its date keys stay as an earlier run left them.
        bool fileMenuEnabled = true;
        // False while start-up has not yet put an entry into the editor: the saved entry
        // file is then left alone, so cancelling the first-run dialog loses nothing.
        bool entryStepReached = false;
    };

    // What went wrong while saving; each names the file and the system's reason.
    struct SaveResult {
        std::optional<FileError> entryError;    // the saved entry file was not written
        std::optional<FileError> settingsError; // the settings file was not written
        bool ok() const { return !entryError && !settingsError; }
        // For a caller that shows failures as they are thrown: the settings file's first.
        void throwIfFailed() const;
    };

    // Stores every value in the fixed order and writes the settings file to
    // snapshot.values.datfile. A failure to write the entry file does not stop the settings
    // from being saved. Never throws a FileError: failures come back for the caller to show.
    static SaveResult save(SettingsFile& settings, const Snapshot& snapshot);
};

} // namespace inkwick
