// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/InsideFolder.h"

#include "core/BlogPath.h"
#include "core/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace inkwick {

namespace {

namespace fs = std::filesystem;

fs::path native(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

// The path with its links followed: a link at the end (also a dangling one) is replaced by
// what it names, up to the system's own limit of links; the existing part of what remains
// is made canonical and the rest appended as written.
fs::path resolved(fs::path path) {
    std::error_code error;
    for (int hops = 0; hops < 40; ++hops) {
        const fs::file_status status = fs::symlink_status(path, error);
        if (error || !fs::is_symlink(status))
            break;
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
        path = path.lexically_normal();
    }
    const fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

bool within(const fs::path& folder, const fs::path& path) {
    // Compared component by component, so "/blog2" is not inside "/blog".
    auto f = folder.begin();
    auto p = path.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (f->empty())
            continue; // the empty last component of a trailing separator
        if (p == path.end() || *f != *p)
            return false;
    }
    for (; p != path.end(); ++p) {
        if (!p->empty() && *p != ".")
            return true;
    }
    return false;
}

// A plain file, or a name not yet taken.
bool isPlainOrFree(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0 ? S_ISREG(st.st_mode) : errno == ENOENT;
}

} // namespace

bool isInsideFolder(const QString& folder, const QString& path) {
    if (folder.isEmpty() || path.isEmpty() || path.contains(QChar(0)))
        return false;
    // A page of the folder named as folder + "/" + leaf, as every page written is: a plain
    // file, or a name not yet taken, needs neither the paths made absolute nor links followed.
    if (path.size() > folder.size() + 1 && path.startsWith(folder) &&
        path.at(folder.size()) == QLatin1Char('/') &&
        BlogPath::isLeaf(QStringView(path).sliced(folder.size() + 1))) {
        if (isPlainOrFree(QFile::encodeName(path).constData()))
            return true;
    }
    const fs::path absFolder = native(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    const fs::path absPath = native(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (!within(absFolder, absPath))
        return false;
    // A plain file of the folder itself, or a name not yet taken there, is inside it as it
    // stands: only a link needs following, which costs a dozen calls on every page written.
    if (absPath.parent_path() == absFolder && isPlainOrFree(absPath.c_str()))
        return true;
    return within(resolved(absFolder), resolved(absPath));
}

void requireInsideFolder(const QString& folder, const QString& path) {
    if (!isInsideFolder(folder, path))
        throw FileError(path, QStringLiteral("lies outside the blog folder '%1' and is not "
                                             "written")
                                  .arg(folder));
}

} // namespace inkwick
