// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace inkwick {

// The values that describe the blog and the run, shared by every command.
// Defaults are what a first run (no settings file) starts from.
struct PublicValues {
    QString datfile; // full path of the settings file
    QString htmfile; // full path of the saved entry file
    QString blog;    // the blog folder, absolute, no trailing separator
    QString ap;      // folder of the master templates
    QString css;     // style sheet the preview uses
    // Start-up without a blog folder opens Options with this set: the dialog's Cancel then
    // reads "Cancel and Exit", OK clears it once the options are applied, and the program ends
    // if it is still set when the dialog has closed.
    bool exitUnlessOptionsApplied = false;
    QString ext = QStringLiteral("php");
    QString indx = QStringLiteral("index");
    QString blogfolurl;
    bool rssshow = true;
    qint16 rssentries = 20;
    QString rsstitle;
    QString rsslanguage; // the feed's language; empty: the writer's own locale
    // Where Upload sends the listed files: [user@]host:folder or a local folder; empty for
    // none. The port is for SSH only, empty for ssh's own choice.
    QString uploaddest;
    QString uploadport;
    // Copied JPEG and PNG pictures keep the camera's details (the place, the time, the
    // camera, the owner) byte for byte; by default those are taken out.
    bool keepPictureDetails = false;
    // The most pixels a published picture has on its longer side; a larger one is written
    // as a JPEG of that size instead of copied. 0 for no limit.
    int largestSide = 0;

    // blog + "/" + leaf, the one way every page path is formed. A leaf that is no plain file
    // name ("../victim.php" from a damaged settings file) throws FileError.
    QString blogFile(const QString& leaf) const;
    // blogFile(leaf) for a file about to be written or renamed into place: also throws
    // FileError when a symbolic link under that name leads outside the blog folder.
    QString blogTarget(const QString& leaf) const;
    // The bytes of a file of the blog folder, read beneath the folder without following a
    // link out of it (BlogPath::readBytes); a missing file reads as nothing.
    QByteArray readBlogFile(const QString& leaf) const;
};

} // namespace inkwick
