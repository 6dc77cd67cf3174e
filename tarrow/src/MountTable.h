// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace tarrow {

// What a folder is as a mount point. The numbers are the ones Tarrow::DExists returns.
enum class MountState {
    NotMounted = 0, // no mount point: nothing there, a file, an ordinary folder
    Unreadable = 1, // mounted, but its folder cannot be opened (a drive without its medium)
    Readable = 2,
};

// The mount points of this process, as the kernel lists them in /proc/self/mountinfo.
class MountTable {
public:
    // The mount points named by the lines of a mountinfo text, octal escapes decoded
    // ("\040" is a space), in the order listed.
    static QList<QByteArray> parse(QByteArrayView mountinfo);

    // Whether the canonical path is the root of a mounted file system.
    static bool isMountPoint(const QByteArray& canonicalPath);

    // What the path (as the system takes it; symbolic links are followed) is as a mount point.
    static MountState stateOf(const QByteArray& path);
};

} // namespace tarrow
