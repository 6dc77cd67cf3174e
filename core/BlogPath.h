// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <sys/types.h>

namespace inkwick {

// The one rule for names that arrive from a blog folder (its journal, its links) or from the
// settings file and become paths: a blog folder may come from anyone, so nothing in it may
// lead the program to a file outside it.
//
// A name is a plain leaf of the folder: not empty, no "/", neither "." nor "..", no NUL or
// other control character, and short enough for the file system. A path inside the folder is
// such leaves joined by "/". Files are opened relative to the folder's own descriptor,
// never through a link that leads out of it.
class BlogPath {
public:
    // Why the name is no plain leaf; empty when it is one.
    static QString leafFault(QStringView name);
    static bool isLeaf(QStringView name) { return leafFault(name).isEmpty(); }
    // Why the text is no relative path of leaves ("pictures/a.jpg"); empty when it is one.
    static QString pathFault(QStringView path);
    static bool isInside(QStringView path) { return pathFault(path).isEmpty(); }

    // How links on the way are treated when a file of the folder is opened.
    enum class Links {
        Inside, // a link is followed while it stays inside the folder
        None,   // no link at all, not even the last name: what is sent to the web server
    };

    // Opens `path` (a relative path of leaves) below `folder` as open(2) would, returning
    // the descriptor or -1 with errno set: EXDEV or ELOOP when the way leads out of the
    // folder or through a link that is not allowed, EINVAL for a name that is no leaf.
    static int open(const QString& folder, QStringView path, int flags, Links links,
                    mode_t mode = 0);

    // The bytes of a file of the folder; a missing file reads as nothing. Throws FileError
    // naming the file when it cannot be read, is no plain file, or lies outside the folder.
    static QByteArray readBytes(const QString& folder, QStringView path,
                                Links links = Links::Inside);

    // Whether `path` names a plain file reached without any link, and why not: what Upload
    // may send. A missing file gives its own reason.
    static QString plainFileFault(const QString& folder, QStringView path);
};

} // namespace inkwick
