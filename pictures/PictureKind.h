// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace inkwick {

// What a picture file holds, told by its first bytes, whatever its name says.
enum class PictureKind { Unknown, Bmp, Gif, Jpeg, Png, Icon, Cursor, Wmf, Emf, WebP, Heif, Avif };

// The kind of picture whose file starts with these bytes (the first 64 are enough).
PictureKind pictureKindOf(const QByteArray& head);
// The kind of picture in the file. Throws FileError when the file cannot be read.
PictureKind pictureKindOfFile(const QString& path);

} // namespace inkwick
