// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EditorLook.h"
#include "publish/PublishContext.h"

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

    static FormerOptions of(const PublicValues& values);
};

// OK of the options dialog: validates the fields, stores the five settings, sets the run's
// values and carries a changed extension, index page name, blog folder or feed option
// through the blog folder (renames listed with their "DELETE: " lines, regenerated pages).
// A failure after the settings were stored shows "Folder Error" and ends the run of steps;
// what was done before stays done, and the session is saved either way so that the
// settings file agrees with the blog folder.
class ApplyOptions {
public:
    enum class Outcome {
        Invalid, // a validation message was shown; nothing was stored or touched
        Failed,  // "Folder Error" was shown; the dialog stays open
        Applied, // everything done; optexit is false and the dialog closes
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
    bool validate(const OptionsFields& fields);
    void makeFolder(const QString& folder);
    void store(const OptionsFields& fields);
    // Returns the month pages renamed, under their former names.
    QStringList changeExtension(const FormerOptions& former, bool indexChanged);
    void changeIndex(const FormerOptions& former);
    void rename(const QString& fromLeaf, const QString& toLeaf);
    void redirect();
    QString withExt(const QString& name, const QString& ext) const;

    PublishContext& m_context;
    std::function<void(const EditorLook&)> m_setLook;
    std::function<void()> m_saveSession;
};

} // namespace inkwick
