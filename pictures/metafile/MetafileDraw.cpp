// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/metafile/MetafileDraw.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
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

// Lets a unique_ptr end the library on each return path of drawWmf.
struct WmfApiDeleter {
    void operator()(wmfAPI* api) const { wmf_api_destroy(api); }
};

// Reads a signed little-endian number byte by byte, so neither the machine's byte order nor the
// address's alignment matters. The bytes 20 45 4D 46 give 0x464D4520, the signature tested in
// drawEmf. The caller must make sure that at + 4 lies within the buffer.
qint32 le32(const char* bytes, std::size_t at) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(bytes[at + std::size_t(i)]);
    return qint32(v);
}

DrawnMetafile drawWmf(const char* bytes, std::size_t size) {
    const QString broken = QStringLiteral("This is not a Windows metafile that can be drawn.");
    // wmf_mem_open takes the length as a long, so a larger size would change its value in the
    // cast.
    if (size > std::size_t(LONG_MAX))
        return refused(broken);
    wmfAPI_Options options;
    // Options not set below must be null or 0, not whatever the stack held.
    std::memset(&options, 0, sizeof options);
    options.function = wmf_svg_function;
    wmfAPI* raw = nullptr;
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    const wmf_error_t created = wmf_api_create(&raw, flags, &options);
    // Ownership is taken before the result is tested, so an API object left by a failed start is
    // destroyed as well.
    std::unique_ptr<wmfAPI, WmfApiDeleter> api(raw);
    if (created != wmf_E_None || !api)
        return refused(QStringLiteral("The metafile library could not be started."));

    // The player takes the buffer as modifiable but only reads it.
    wmfD_Rect content;
    // The scan has to follow the opening and come before wmf_display_size, which works from what
    // the scan found.
    if (wmf_mem_open(api.get(), reinterpret_cast<unsigned char*>(const_cast<char*>(bytes)),
                     long(size)) != wmf_E_None ||
        wmf_scan(api.get(), 0, &content) != wmf_E_None)
        return refused(broken);

    // The same picture is measured twice: at 72 dots per inch for the SVG's frame and at 96 for
    // the pixels. A picture one inch wide gives w72 = 72 and w96 = 96.
    unsigned int w72 = 0, h72 = 0, w96 = 0, h96 = 0;
    if (wmf_display_size(api.get(), &w72, &h72, 72, 72) != wmf_E_None ||
        wmf_display_size(api.get(), &w96, &h96, 96, 96) != wmf_E_None || w96 == 0 || h96 == 0)
        return refused(broken);
    // Passing this also bounds both sides by 2^26, so the casts to int at the end keep their
    // values.
    if (!metafileprotocol::isDrawnSize(w96, h96))
        return refused(QStringLiteral("The metafile has no usable size."));

    // The whole frame, not the drawn content, or the drawing would be stretched over it.
    wmf_svg_t* device = WMF_SVG_GetData(api.get());
    wmfD_Rect frame;
    frame.TL.x = 0;
    frame.TL.y = 0;
    frame.BR.x = float(w72);
    frame.BR.y = float(h72);
    // With no file given, the SVG collects in memory, which suits a process that may write no
    // file.
    device->out = wmf_stream_create(api.get(), nullptr);
    static char description[] = "";
    device->Description = description;
    device->bbox = frame;
    device->width = w96;
    device->height = h96;
    // The result is kept and tested later, because the stream has to be closed first to hand over
    // its text.
    const wmf_error_t played = wmf_play(api.get(), 0, &frame);
    char* out = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(api.get(), device->out, &out, &length);
    // The output belongs to the library; copy it before the library goes.
    const QByteArray svg(out, qsizetype(length));
    // A failed playback is refused even if it left some SVG behind, so half a drawing is not
    // passed on.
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

DrawnMetafile drawMetafile(const char* bytes, std::size_t size, MetafileKind kind) {
    return kind == MetafileKind::Wmf ? drawWmf(bytes, size) : drawEmf(bytes, size);
}

} // namespace inkwick
