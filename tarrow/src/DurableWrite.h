// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace tarrow {

// Replaces the content of an existing file so that a failure at any step keeps the old
// file whole: the bytes go to a new file beside it, written in full and synced, which is
// then renamed over the old one; the folder is synced last so the rename survives a power
// cut. The new file gets the old one's permissions; a symbolic link stays a link and the
// file it points to is replaced. Throws tarrow::Error with the system's number and a
// description naming the file, the step and the reason.
void replaceFileDurably(const QString& path, const QByteArray& bytes);

} // namespace tarrow
