// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <memory>

namespace inkwick {

class JpegError;

// A JPEG picture encoded by libjpeg-turbo from rows handed to it from the top down, handed
// on (into a file, say) as the encoder produces it: the rows are read where they lie (blue, green,
// red with or without a fourth byte), nothing is converted or copied first. The settings are those
// of every other JPEG the program writes (TurboJpegEncoder): 4:2:0, the quality given, the DCT the
// library chooses for it, so both give the same file for the same pixels.
class JpegStream {
public:
    enum class Pixels { BGR, BGRX };
    // Takes the next bytes of the file; 0, or the system's error number when they could not
    // be written to `target`.
    using Output = std::function<int(const void* bytes, std::size_t size)>;

    // Starts the picture; throws JpegError ("Failed to save to JPG " and the library's code)
    // when the library refuses it, a picture too large for a JPEG for one.
    JpegStream(const Output& out, const QString& target, qint32 width, qint32 height, Pixels pixels,
               int quality);
    ~JpegStream();
    JpegStream(const JpegStream&) = delete;
    JpegStream& operator=(const JpegStream&) = delete;

    // The next `count` rows of width pixels each. Throws JpegError when the library fails or
    // the file cannot be written (the file and the system's reason).
    void write(const quint8* const* rows, qint32 count);
    // Ends the picture once every row is written; throws JpegError as write does.
    void finish();

    // What write throws when the bytes could not be written to the target.
    static JpegError writeFailure(const QString& target, int error);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace inkwick
