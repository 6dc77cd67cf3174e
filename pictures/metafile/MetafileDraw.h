// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/metafile/MetafileProtocol.h"

#include <QImage>
#include <QList>
#include <QRawFont>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

namespace inkwick {

enum class MetafileKind { Wmf, Emf };

// A metafile drawn at its own size, or the reason it could not be.
struct DrawnMetafile {
    QImage image; // Format_RGB32 on white; null when the file could not be drawn
    QString reason;
};

// Drawing one metafile of a kind. Made with Loading::UpFront, everything the drawing reads
// from files is loaded when this is made: libwmf's player and every font of its font table,
// the C library's conversion of the text of enhanced metafiles, the fonts Qt draws the text
// of the converted picture with, and Qt's image readers. The drawing process makes one so
// before it shuts itself off from every file, so that drawing afterwards needs none: text in
// a font that was not loaded comes out in one that was, or not at all. Needs a
// QGuiApplication.
class MetafileDraw {
public:
    enum class Loading { UpFront, AsNeeded };

    explicit MetafileDraw(MetafileKind kind, Loading loading = Loading::UpFront);
    ~MetafileDraw();
    MetafileDraw(const MetafileDraw&) = delete;
    MetafileDraw& operator=(const MetafileDraw&) = delete;

    // Draws at its own size onto white. The bytes are read in place and never written to.
    // A second drawing of a Windows metafile loads libwmf's fonts as it needs them.
    DrawnMetafile draw(const char* bytes, std::size_t size);

private:
    struct WmfPlayer;
    MetafileKind m_kind;
    std::unique_ptr<WmfPlayer> m_wmf;
    QList<QRawFont> m_fonts; // held so that Qt keeps their files' faces loaded
    // Character-set conversions of the C library, held so that it keeps their modules loaded.
    std::vector<std::shared_ptr<void>> m_conversions;
};

// The same in one go, loading as it needs, outside any sandbox: the metafile libraries are
// not safe with hostile files, so the program calls this only inside inkwick-metafile, its
// drawing process, and the fuzz targets call it.
DrawnMetafile drawMetafile(const char* bytes, std::size_t size, MetafileKind kind);

} // namespace inkwick
