// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace tarrow {

// The mount points of this process, as the kernel lists them in /proc/self/mountinfo.
class MountTable {
public:
    // The mount points named by the lines of a mountinfo text, octal escapes decoded
    // ("\040" is a space), in the order listed.
    static QList<QByteArray> parse(QByteArrayView mountinfo);

    // Whether the canonical path is the root of a mounted file system.
    static bool isMountPoint(const QByteArray& canonicalPath);
};

} // namespace tarrow
