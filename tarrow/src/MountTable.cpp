// SPDX-License-Identifier: LGPL-2.1-or-later
#include "MountTable.h"

#include <QFile>

#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace tarrow {

namespace {

// Decides whether a path is the root of a mounted file system and whether its folder can be
// opened. stateOf resolves the path and asks isMountPoint, which looks it up among the mount
// points that parse draws from the kernel's text, or compares device numbers when that text cannot
// be had. The escapes are decoded first because the lookup compares bytes exactly.
bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

// The kernel writes space, tab, newline and backslash in a path as "\ooo".
QByteArray unescape(QByteArrayView field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash without three octal digits behind it, as at the end of a cut field, is
        // copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
            isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            // Three bits per digit: "\040" gives 0 + (4 << 3) + 0 = 32, a space.
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                        (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

} // namespace

QList<QByteArray> MountTable::parse(QByteArrayView mountinfo) {
    // Each line: mount id, parent id, major:minor, root, mount point, options, ...
    QList<QByteArray> points;
    qsizetype lineStart = 0;
    while (lineStart < mountinfo.size()) {
        qsizetype lineEnd = mountinfo.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = mountinfo.size();
        const QByteArrayView line = mountinfo.sliced(lineStart, lineEnd - lineStart);
        qsizetype fieldStart = 0;
        // Skips four fields. In "36 35 98:0 / /mnt rw" fieldStart goes 0, 3, 6, 11, 13, where
        // "/mnt" begins; a line with too few spaces ends at -1 and is passed over.
        for (int field = 0; field < 4 && fieldStart >= 0; ++field) {
            const qsizetype space = line.indexOf(' ', fieldStart);
            fieldStart = space < 0 ? -1 : space + 1;
        }
        if (fieldStart >= 0 && fieldStart < line.size()) {
            qsizetype fieldEnd = line.indexOf(' ', fieldStart);
            if (fieldEnd < 0)
                fieldEnd = line.size();
            if (fieldEnd > fieldStart)
                points.append(unescape(line.sliced(fieldStart, fieldEnd - fieldStart)));
        }
        lineStart = lineEnd + 1;
    }
    return points;
}

bool MountTable::isMountPoint(const QByteArray& canonicalPath) {
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        if (!text.isEmpty())
            return parse(text).contains(canonicalPath);
    }
    // Without /proc: a mount point is on another device than its parent, or is the root.
    struct stat self {};
    struct stat parent {};
    if (::stat(canonicalPath.constData(), &self) != 0 ||
        ::stat((canonicalPath + "/..").constData(), &parent) != 0)
        return false;
    // Inodes are compared just when the devices match, so equal ones mean the same folder: "/.."
    // is "/" itself.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

MountState MountTable::stateOf(const QByteArray& path) {
    // Given a null buffer, realpath allocates the result with malloc, hence std::free as the
    // deleter.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr),
                                                           &std::free);
    struct stat status {};
    if (!real || ::stat(real.get(), &status) != 0 || !S_ISDIR(status.st_mode))
        return MountState::NotMounted;
    if (!isMountPoint(QByteArray(real.get())))
        return MountState::NotMounted;
    DIR* folder = ::opendir(real.get());
    if (!folder)
        return MountState::Unreadable;
    ::closedir(folder);
    return MountState::Readable;
}

} // namespace tarrow
