// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/metafile/MetafileDraw.h"

#include <QBuffer>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <utility>

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/font.h>
#include <libwmf/svg.h>
}

namespace inkwick {

namespace {

// Turns a metafile's bytes into a white-backed QImage by way of SVG text. drawMetafile picks the
// converter by kind; drawWmf and drawEmf each read the picture's size from the file, refuse one
// that isDrawnSize rejects, let their library write SVG, and pass the text with that size to
// drawSvg, which paints it. A refusal at any step comes back as a null image with a sentence of
// reason, so a caller tests the image first. No state outlives a call except an empty description
// string.
DrawnMetafile refused(const QString& reason) {
    return DrawnMetafile{QImage(), reason};
}

// The size comes from the metafile, not from the SVG: render() maps the SVG's view onto the whole
// rectangle, so the picture fills the image whatever units the converter wrote.
DrawnMetafile drawSvg(const QByteArray& svg, QSize size) {
    if (!metafileprotocol::isDrawnSize(size.width(), size.height()))
        return refused(QStringLiteral("The metafile has no usable size."));
    QSvgRenderer renderer(svg);
    // Tested before the image is allocated, so unreadable SVG does not cost up to 256 MB of
    // pixels.
    if (!renderer.isValid())
        return refused(QStringLiteral("The metafile could not be drawn."));
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return refused(QStringLiteral("Not enough memory to draw the metafile."));
    // A new QImage has undefined pixels; the fill also gives the white that shows wherever the
    // metafile draws nothing.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return DrawnMetafile{image, QString()};
}

// Reads a signed little-endian number byte by byte, so neither the machine's byte order nor the
// address's alignment matters. The bytes 20 45 4D 46 give 0x464D4520, the signature tested in
// drawEmf. The caller must make sure that at + 4 lies within the buffer.
qint32 le32(const char* bytes, std::size_t at) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(bytes[at + std::size_t(i)]);
    return qint32(v);
}

DrawnMetafile drawWmf(const char* bytes, std::size_t size, wmfAPI* api) {
    const QString broken = QStringLiteral("This is not a Windows metafile that can be drawn.");
    if (size > std::size_t(LONG_MAX))
        return refused(broken);
    if (!api)
        return refused(QStringLiteral("The metafile library could not be started."));

    // The player takes the buffer as modifiable but only reads it.
    wmfD_Rect content;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(const_cast<char*>(bytes)), long(size)) !=
            wmf_E_None ||
        wmf_scan(api, 0, &content) != wmf_E_None)
        return refused(broken);

    unsigned int w72 = 0, h72 = 0, w96 = 0, h96 = 0;
    if (wmf_display_size(api, &w72, &h72, 72, 72) != wmf_E_None ||
        wmf_display_size(api, &w96, &h96, 96, 96) != wmf_E_None || w96 == 0 || h96 == 0)
        return refused(broken);
    if (!metafileprotocol::isDrawnSize(w96, h96))
        return refused(QStringLiteral("The metafile has no usable size."));

    // The whole frame, not the drawn content, or the drawing would be stretched over it.
    wmf_svg_t* device = WMF_SVG_GetData(api);
    wmfD_Rect frame;
    frame.TL.x = 0;
    frame.TL.y = 0;
    frame.BR.x = float(w72);
    frame.BR.y = float(h72);
    device->out = wmf_stream_create(api, nullptr);
    static char description[] = "";
    device->Description = description;
    device->bbox = frame;
    device->width = w96;
    device->height = h96;
    const wmf_error_t played = wmf_play(api, 0, &frame);
    char* out = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(api, device->out, &out, &length);
    // The output belongs to the library; copy it before the library goes.
    const QByteArray svg(out, qsizetype(length));
    if (played != wmf_E_None || svg.isEmpty())
        return refused(broken);
    return drawSvg(svg, QSize(int(w96), int(h96)));
}

DrawnMetafile drawEmf(const char* bytes, std::size_t size) {
    const QString broken = QStringLiteral("This is not an enhanced metafile that can be drawn.");
    // The header record: type 1, then the bounds (inclusive, in device pixels), and the
    // signature " EMF" at offset 40.
    if (size < 88 || le32(bytes, 0) != 1 || le32(bytes, 40) != 0x464D4520)
        return refused(broken);
    // Both edges belong to the picture, hence the + 1: edges 0 and 119 make 120. The subtraction
    // is done in 64 bits because edges of -2^31 and 2^31 - 1 make 2^32, which isDrawnSize can then
    // refuse.
    const qint64 width = qint64(le32(bytes, 16)) - le32(bytes, 8) + 1;
    const qint64 height = qint64(le32(bytes, 20)) - le32(bytes, 12) + 1;
    if (!metafileprotocol::isDrawnSize(width, height))
        return refused(QStringLiteral("The metafile has no usable size."));

    generatorOptions options;
    std::memset(&options, 0, sizeof options);
    options.nameSpace = nullptr; // a namespace prefix leaks inside the converter
    options.svgDelimiter = true;
    options.emfplus = true;
    char* out = nullptr;
    size_t length = 0;
    // The converter takes the buffer as modifiable but only reads it.
    const int ok = emf2svg(const_cast<char*>(bytes), size, &out, &length, &options);
    // The converter's text comes from malloc. It is owned before the test below, so a refusal
    // frees it too.
    const std::unique_ptr<char, decltype(&std::free)> owned(out, &std::free);
    if (ok != 1 || !out || length == 0)
        return refused(broken);
    return drawSvg(QByteArray(out, qsizetype(length)), QSize(int(width), int(height)));
}

} // namespace

struct MetafileDraw::WmfPlayer {
    struct Deleter {
        void operator()(wmfAPI* api) const { wmf_api_destroy(api); }
    };
    std::unique_ptr<wmfAPI, Deleter> api;

    explicit WmfPlayer(Loading loading) {
        wmfAPI_Options options;
        std::memset(&options, 0, sizeof options);
        options.function = wmf_svg_function;
        // Only the fonts of libwmf's own table, all loaded below: a Ghostscript font map of
        // the system could send it to any file.
        static char noFontMap[] = "/dev/null";
        options.gs_fontmap_file = noFontMap;
        wmfAPI* raw = nullptr;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_GS_FONTMAP |
                                    WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        const wmf_error_t created = wmf_api_create(&raw, flags, &options);
        api.reset(raw);
        if (created != wmf_E_None)
            api.reset();
        if (!api || loading == Loading::AsNeeded)
            return;
        // libwmf opens a font's file the first time a record selects the font. Every name of
        // its table in every style, so that each file it can choose is open now; names outside
        // the table fall back on these.
        const auto* data = static_cast<const wmfFontData*>(api->font_data);
        const auto* map = data ? static_cast<const wmfFontmapData*>(data->user_data) : nullptr;
        for (const wmfFontMap* entry = map ? map->wmf : nullptr; entry && entry->name; ++entry)
            for (const int weight : {400, 700})
                for (const int italic : {0, 1}) {
                    wmfFont font;
                    std::memset(&font, 0, sizeof font);
                    font.lfFaceName = entry->name;
                    font.lfWeight = static_cast<decltype(font.lfWeight)>(weight);
                    font.lfItalic = static_cast<decltype(font.lfItalic)>(italic);
                    wmf_ipa_font_map(api.get(), &font);
                }
        // A font whose file is missing fails the metafiles that use it, not every one.
        api->err = wmf_E_None;
    }
};

MetafileDraw::MetafileDraw(MetafileKind kind, Loading loading) : m_kind(kind) {
    if (kind == MetafileKind::Wmf)
        m_wmf = std::make_unique<WmfPlayer>(loading);
    if (loading == Loading::AsNeeded)
        return;
    QStringList families;
    if (kind == MetafileKind::Wmf) {
        // The converted picture names the families of libwmf's font table.
        families = {QStringLiteral("Times"), QStringLiteral("Helvetica"), QStringLiteral("Courier"),
                    QStringLiteral("Symbol")};
    } else {
        // The converter turns the metafile's text from UTF-16 into UTF-8 with a conversion
        // whose module the C library loads on first use.
        for (const auto& [to, from] :
             {std::pair{"UTF-8", "UTF-16LE"}, std::pair{"UTF-16LE", "UTF-8"}}) {
            const iconv_t conversion = ::iconv_open(to, from);
            if (conversion != iconv_t(-1))
                m_conversions.emplace_back(conversion, [](void* c) { ::iconv_close(iconv_t(c)); });
        }
        // The converted picture names the families the metafile names; these are the ones
        // Windows programs use most.
        for (const char* family :
             {"Arial",    "Arial Narrow",   "Times New Roman",   "Courier New",
              "Symbol",   "Wingdings",      "Calibri",           "Cambria",
              "Candara",  "Consolas",       "Segoe UI",          "Tahoma",
              "Verdana",  "Georgia",        "Trebuchet MS",      "Comic Sans MS",
              "Impact",   "Lucida Console", "Palatino Linotype", "Book Antiqua",
              "Garamond", "Century Gothic", "MS Sans Serif",     "Microsoft Sans Serif"})
            families.append(QLatin1String(family));
    }
    families += {QGuiApplication::font().family(), QStringLiteral("sans-serif"),
                 QStringLiteral("serif"), QStringLiteral("monospace")};
    // Qt opens a font's file when text first needs it and keeps it while a font of that file
    // is in use: every style (weight, slant, width) of the families these names come to.
    QStringList loaded;
    for (const QString& family : families) {
        const QString found = QFontInfo(QFont(family)).family();
        if (loaded.contains(found))
            continue;
        loaded.append(found);
        for (const QString& style : QFontDatabase::styles(found)) {
            const QRawFont raw = QRawFont::fromFont(QFontDatabase::font(found, style, 12));
            if (raw.isValid())
                m_fonts.append(raw);
        }
    }
    // Letters those fonts lack come from the font Qt prefers for their script.
    for (const QFontDatabase::WritingSystem script : QFontDatabase::writingSystems()) {
        const QRawFont raw = QRawFont::fromFont(QFont(), script);
        if (raw.isValid())
            m_fonts.append(raw);
    }
    // Qt loads its image-reading plugins when the first picture of a kind it cannot read
    // itself comes; bytes none of them reads make it load every one. Pictures inside the
    // converted picture are read with them.
    QByteArray nothing(64, '\0');
    QBuffer buffer(&nothing);
    buffer.open(QIODevice::ReadOnly);
    (void)QImageReader(&buffer).canRead();
}

MetafileDraw::~MetafileDraw() = default;

DrawnMetafile MetafileDraw::draw(const char* bytes, std::size_t size) {
    if (m_kind == MetafileKind::Emf)
        return drawEmf(bytes, size);
    // A player plays one metafile.
    const std::unique_ptr<WmfPlayer> player =
        m_wmf ? std::move(m_wmf) : std::make_unique<WmfPlayer>(Loading::AsNeeded);
    return drawWmf(bytes, size, player->api.get());
}

DrawnMetafile drawMetafile(const char* bytes, std::size_t size, MetafileKind kind) {
    return MetafileDraw(kind, MetafileDraw::Loading::AsNeeded).draw(bytes, size);
}

} // namespace inkwick
