// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/JpegStream.h"

#include "core/FileError.h"
#include "pictures/JpegError.h"

#include <QFileDevice>
#include <QString>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace inkwick {

// The library reports errors by calling error_exit, which must not return: it jumps back to
// the call into the library that is under way, and that call throws from there. Nothing
// with a destructor lives between the two.
struct JpegStream::State {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    jpeg_destination_mgr destination{};
    std::jmp_buf jump{};
    Output out;
    QString target;
    int writeError = 0; // the system's, when the file could not take the bytes
    bool created = false;
    std::vector<JOCTET> buffer = std::vector<JOCTET>(std::size_t(1) << 18);

    static State& of(j_common_ptr cinfo) { return *static_cast<State*>(cinfo->client_data); }

    static void errorExit(j_common_ptr cinfo) { std::longjmp(of(cinfo).jump, 1); }
    static void quiet(j_common_ptr) {} // warnings change nothing in what is written

    static void startDestination(j_compress_ptr cinfo) {
        State& s = of(reinterpret_cast<j_common_ptr>(cinfo));
        s.destination.next_output_byte = s.buffer.data();
        s.destination.free_in_buffer = s.buffer.size();
    }
    // Writes `size` bytes of the buffer to the file, or fails the encoding.
    static void put(j_compress_ptr cinfo, std::size_t size) {
        State& s = of(reinterpret_cast<j_common_ptr>(cinfo));
        if (size > 0)
            s.writeError = s.out(s.buffer.data(), size);
        if (s.writeError != 0)
            errorExit(reinterpret_cast<j_common_ptr>(cinfo));
        startDestination(cinfo);
    }
    static boolean emptyBuffer(j_compress_ptr cinfo) {
        // The library calls this with the whole buffer full, whatever free_in_buffer says.
        put(cinfo, of(reinterpret_cast<j_common_ptr>(cinfo)).buffer.size());
        return TRUE;
    }
    static void endDestination(j_compress_ptr cinfo) {
        put(cinfo,
            of(reinterpret_cast<j_common_ptr>(cinfo)).buffer.size() - cinfo->dest->free_in_buffer);
    }

    // The failure that made the library jump back, as the writers of JPEG files tell it.
    JpegError failure() {
        if (writeError != 0)
            return writeFailure(target, writeError);
        char text[JMSG_LENGTH_MAX] = {};
        (*errors.format_message)(reinterpret_cast<j_common_ptr>(&cinfo), text);
        return JpegError(QStringLiteral("Failed to save to JPG ") +
                             QString::number(errors.msg_code),
                         QString::fromLocal8Bit(text));
    }
};

JpegError JpegStream::writeFailure(const QString& target, int error) {
    return JpegError(QStringLiteral("Failed to save to JPG ") +
                         QString::number(int(QFileDevice::WriteError)),
                     FileError(target, qt_error_string(error)).message());
}

JpegStream::JpegStream(const Output& out, const QString& target, qint32 width, qint32 height,
                       Pixels pixels, int quality)
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.out = out;
    s.target = target;
    s.cinfo.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = &State::errorExit;
    s.errors.output_message = &State::quiet;
    s.cinfo.client_data = &s;
    if (setjmp(s.jump) != 0) {
        // No destructor runs for an object not made: the library's memory goes here.
        JpegError error = s.failure();
        if (s.created)
            jpeg_destroy_compress(&s.cinfo);
        throw error;
    }
    jpeg_create_compress(&s.cinfo);
    s.created = true;
    s.destination.init_destination = &State::startDestination;
    s.destination.empty_output_buffer = &State::emptyBuffer;
    s.destination.term_destination = &State::endDestination;
    s.cinfo.dest = &s.destination;

    s.cinfo.image_width = JDIMENSION(width);
    s.cinfo.image_height = JDIMENSION(height);
    s.cinfo.input_components = pixels == Pixels::BGR ? 3 : 4;
    s.cinfo.in_color_space = pixels == Pixels::BGR ? JCS_EXT_BGR : JCS_EXT_BGRX;
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, quality, TRUE);
    // As TurboJpegEncoder's library encodes: below quality 96 its fast DCT, whose loss
    // the quantisation hides, and luminance sampled 2 × 2 against the colour.
    s.cinfo.dct_method = quality >= 96 ? JDCT_ISLOW : JDCT_FASTEST;
    jpeg_set_colorspace(&s.cinfo, JCS_YCbCr);
    s.cinfo.comp_info[0].h_samp_factor = 2;
    s.cinfo.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c)
        s.cinfo.comp_info[c].h_samp_factor = s.cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&s.cinfo, TRUE);
}

JpegStream::~JpegStream() {
    if (m_state->created)
        jpeg_destroy_compress(&m_state->cinfo);
}

void JpegStream::write(const quint8* const* rows, qint32 count) {
    State& s = *m_state;
    if (setjmp(s.jump) != 0)
        throw s.failure();
    // The library takes the rows as writable but only reads them. With a destination that
    // never suspends, it takes them all.
    jpeg_write_scanlines(&s.cinfo,
                         const_cast<JSAMPARRAY>(reinterpret_cast<const JSAMPLE* const*>(rows)),
                         JDIMENSION(count));
}

void JpegStream::finish() {
    State& s = *m_state;
    if (setjmp(s.jump) != 0)
        throw s.failure();
    jpeg_finish_compress(&s.cinfo);
}

} // namespace inkwick
