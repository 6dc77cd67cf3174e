// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/HeifDecoder.h"

#include "core/FileError.h"
#include "pictures/OnWhite.h"

#include <libheif/heif.h>

#include <QColorSpace>
#include <QPointF>

#include <cstring>
#include <memory>

namespace inkwick {

namespace {

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleRelease {
    void operator()(const heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageRelease {
    void operator()(const heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

using Context = std::unique_ptr<heif_context, ContextFree>;

constexpr int MaxCodedSide = 16384;
using Handle = std::unique_ptr<const heif_image_handle, HandleRelease>;
using Image = std::unique_ptr<const heif_image, ImageRelease>;

// The colours the file's pixels are meant in: its ICC profile, or the primaries and
// transfer of its nclx box; invalid when it says nothing usable (the pixels are then taken
// as sRGB, as browsers take them).
QColorSpace colourSpaceOf(const heif_image_handle* handle) {
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), '\0');
        if (icc.isEmpty() ||
            heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
            return {};
        return QColorSpace::fromIccProfile(icc);
    }
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx* nclx = nullptr;
        const heif_error got = heif_image_handle_get_nclx_color_profile(handle, &nclx);
        // Owned from here: libheif may hand out a profile with an error too.
        const std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx*)> owned(
            nclx, heif_nclx_color_profile_free);
        if (got.code != heif_error_Ok || !nclx)
            return {};
        const heif_color_primaries primaries = nclx->color_primaries;
        const heif_transfer_characteristics transfer = nclx->transfer_characteristics;
        if (primaries == heif_color_primaries_unspecified ||
            primaries == heif_color_primaries_ITU_R_BT_709_5)
            return {};
        // Photos use the sRGB curve (or one close to it); other curves are left alone.
        if (transfer != heif_transfer_characteristic_IEC_61966_2_1 &&
            transfer != heif_transfer_characteristic_ITU_R_BT_709_5 &&
            transfer != heif_transfer_characteristic_ITU_R_BT_601_6)
            return {};
        return QColorSpace(QPointF(nclx->color_primary_white_x, nclx->color_primary_white_y),
                           QPointF(nclx->color_primary_red_x, nclx->color_primary_red_y),
                           QPointF(nclx->color_primary_green_x, nclx->color_primary_green_y),
                           QPointF(nclx->color_primary_blue_x, nclx->color_primary_blue_y),
                           QColorSpace::TransferFunction::SRgb);
    }
    default:
        return {};
    }
}

QString reasonOf(const heif_error& error) {
    return QStringLiteral("The HEIF or AVIF picture could not be read: %1")
        .arg(QString::fromUtf8(error.message ? error.message : "unknown error"));
}

// The file's primary picture; the bytes must outlive the context.
Handle primaryOf(const QByteArray& file, Context& context, heif_error& error) {
    context.reset(heif_context_alloc());
    if (!context) {
        error = {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "no memory"};
        return nullptr;
    }
    // The coded picture may claim a larger size than the file's boxes declare, and the
    // decoder allocates for it before anything can be checked: libheif refuses any side
    // beyond this (a 200-megapixel phone photo and long panoramas still fit).
    heif_context_set_maximum_image_size_limit(context.get(), MaxCodedSide);
    error = heif_context_read_from_memory_without_copy(context.get(), file.constData(),
                                                       std::size_t(file.size()), nullptr);
    if (error.code != heif_error_Ok)
        return nullptr;
    heif_image_handle* handle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &handle);
    if (error.code != heif_error_Ok)
        return nullptr;
    return Handle(handle);
}

} // namespace

QSize HeifDecoder::declaredSize(const QByteArray& file) {
    Context context;
    heif_error error{};
    const Handle handle = primaryOf(file, context, error);
    if (!handle)
        return {};
    return {heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get())};
}

QImage HeifDecoder::decode(const QByteArray& file, const QString& path) {
    Context context;
    heif_error error{};
    const Handle handle = primaryOf(file, context, error);
    if (!handle)
        throw FileError(path, reasonOf(error));
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const std::unique_ptr<heif_decoding_options, OptionsFree> options(
        heif_decoding_options_alloc());
    if (options)
        options->convert_hdr_to_8bit = 1; // ten-bit photos as eight-bit pixels
    heif_image* decoded = nullptr;
    error = heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                              options.get());
    const Image image(decoded);
    if (error.code != heif_error_Ok || !image)
        throw FileError(path, reasonOf(error));
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0 || stride <= 0)
        throw FileError(path, QStringLiteral("The HEIF or AVIF picture holds no pixels."));
    // The decoder's rows as they are, then on white as every other picture.
    const QImage rows(plane, width, height, stride,
                      alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QImage upright = onWhite(rows);
    if (upright.isNull())
        throw FileError(path, QStringLiteral("There is not enough memory for the picture."));
    // A phone's wide colours (Display P3) as a browser shows a JPEG without a profile: sRGB.
    const QColorSpace space = colourSpaceOf(handle.get());
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        upright.setColorSpace(space);
        upright.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
        if (upright.isNull())
            throw FileError(path, QStringLiteral("There is not enough memory for the picture."));
    }
    return upright;
}

} // namespace inkwick
