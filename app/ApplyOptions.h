// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EditorLook.h"
#include "publish/PublishContext.h"
#include "publish/StagedFolder.h"
#include "publish/StaticPages.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace inkwick {

// What the options dialog's fields hold when OK is pressed.
struct OptionsFields {
    QString blogFolder;
    QString cssFile;
    QString url;
    QString index;
    QString ext;
    QString rssTitle;    // plain text; stored as HTML
    QString rssLanguage; // a language tag such as "en-GB"; empty for the writer's own
    QString rssEntries;  // as typed
    bool rssShow = true;
    EditorLook look;
    QString uploadDest; // as typed: [user@]host:folder, a local folder, or empty
    QString uploadPort;
    bool keepPictureDetails = false; // copied pictures keep the camera's details
    int largestSide = 0;             // of a published picture; 0 no limit
};

// The values as they stood when the dialog opened; OK compares against them.
struct FormerOptions {
    QString ext;
    QString indx;
    QString blog;
    bool rssshow = true;
    qint16 rssentries = 20;
    QString rsstitle;
    QString rsslanguage;
    QString blogfolurl;

    static FormerOptions of(const PublicValues& values);
};

// OK of the options dialog: validates the fields, carries a changed extension, index page
// name or feed option through the blog folder, then stores the settings and sets the run's
// values. Everything that changes in the blog folder (pages renamed, with their "DELETE: "
// lines, pages turned into the PHP or the static form, navigation, header, redirect page and
// feed) is one Transaction: a failure shows "Folder Error" and leaves the folder and every
// setting as they were; a crash is finished or undone at the next start, which sets the
// extension and index name in the settings to match (OptionsChange).
//
// Files are renamed, regenerated or listed only in a folder that holds the blog (its index
// page). A new folder without it gets the folder change alone, and its templates: the
// extension and index name stay until the blog's files are there, and the person is told.
class ApplyOptions {
public:
    enum class Outcome {
        Invalid, // a validation message was shown; nothing was stored or touched
        Failed,  // "Folder Error" was shown; the dialog stays open
        Applied, // everything done; exitUnlessOptionsApplied is cleared and the dialog closes
    };

    // setLook gives the entry editor a look; saveSession writes the whole session to the
    // settings file (it may throw FileError, which is shown).
    ApplyOptions(PublishContext& context, std::function<void(const EditorLook&)> setLook,
                 std::function<void()> saveSession);

    Outcome apply(OptionsFields fields, const FormerOptions& former);

    // The address the "Blog URL" message gives as an example.
    static QString exampleUrl();

    // The number of feed items that a typed text stands for: a number whose integer part
    // (rounded down) is 0 to 100; nothing for any other text.
    static std::optional<qint16> feedItems(const QString& text);

private:
    // What an OK changes, compared with the values when the dialog opened.
    struct Changes {
        bool folder = false;
        bool ext = false;
        bool index = false;
        bool header = false;  // the feed title or the icon
        bool feed = false;    // the title, the number of items or the language
        bool address = false; // the blog's address, which the sitemap names the pages by
        bool form() const { return ext || index; }
    };

    bool validate(const OptionsFields& fields);
    void makeFolder(const QString& folder);
    // The run's values from the fields; the settings only once the folder agrees.
    void setValues(const OptionsFields& fields);
    void storeSettings(const EditorLook& look);
    // Why the extension and index name cannot change in the chosen folder; empty when they
    // can (or the folder holds no pages of the blog to rename).
    QString formKept(const FormerOptions& former, bool journal) const;
    void stage(StagedFolder& folder, const FormerOptions& former, const Changes& changes);
    void stageFeed(StagedFolder& folder, const QString& formerIndex,
                   const StaticPages::Renames& renames);
    // The description and preview card of every page that has their markers, when they change.
    void stagePreviewCards(StagedFolder& folder, const QString& month);
    // The sitemap of the pages as the folder will hold them, when it changes.
    void stageSitemap(StagedFolder& folder, const QString& month);
    // The redirect page of the month (a "YYYY_MM" name), made again when the folder has it.
    void redirect(StagedFolder& folder, const QString& month);
    void renameToFreeName(StagedFolder& folder, const QString& from, const QString& to);
    QString withExt(const QString& name, const QString& ext) const;

    PublishContext& m_context;
    std::function<void(const EditorLook&)> m_setLook;
    std::function<void()> m_saveSession;
    int m_renamed = 0; // files the change renamed, for the status line
};

} // namespace inkwick
