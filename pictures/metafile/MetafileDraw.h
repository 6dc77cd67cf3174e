// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/metafile/MetafileProtocol.h"

#include <QImage>
#include <QString>

#include <cstddef>

namespace inkwick {

enum class MetafileKind { Wmf, Emf };

// A metafile drawn at its own size, or the reason it could not be.
struct DrawnMetafile {
    QImage image; // Format_RGB32 on white; null when the file could not be drawn
    QString reason;
};

// Draws a Windows or enhanced metafile at its own size onto white. The bytes are read in
// place and never written to. The metafile libraries are not safe with hostile files, so
// the program calls this only inside inkwick-metafile, its drawing process.
DrawnMetafile drawMetafile(const char* bytes, std::size_t size, MetafileKind kind);

} // namespace inkwick
