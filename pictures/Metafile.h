#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace inkwick {

// Windows and enhanced metafiles drawn at their own size onto white, in memory.
// Throws FileError naming `file` when the bytes are not a metafile that can be drawn.
QImage renderWmf(const QByteArray& bytes, const QString& file);
QImage renderEmf(const QByteArray& bytes, const QString& file);

} // namespace inkwick
