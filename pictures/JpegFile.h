// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileOps.h"

#include <QByteArray>
#include <QString>

namespace inkwick {

class PictureBuffer;
class DirectBitmap;
class JpegEncoder;
class PendingFile;

// The widest and highest picture a JPEG file can hold.
inline constexpr int JpegMaxSide = 65500;

// Writes the buffer as a JPEG file of its exact size at the quality (1 to 100). Every step
// of the write is checked: written in full and synced beside the path, renamed over it,
// the folder synced; any failure keeps a file that stood there. A replaced file's mode and
// access and modification times are carried over. Returns true; failures throw JpegError
// ("Failed to initialise the JPEG library: " or "Failed to save to JPG " followed by the
// code, and the file and the system's reason).
bool WriteJPEGFile(const PictureBuffer& dib, const QString& path, int quality);
bool WriteJPEGFile(const PictureBuffer& dib, const QString& path, int quality, JpegEncoder& encoder,
                   FileOps& ops = FileOps::system());

// The buffer encoded as a JPEG file in memory; throws JpegError as above.
QByteArray EncodeJPEG(const PictureBuffer& dib, int quality, JpegEncoder& encoder);
// Encoded bytes written as WriteNewJPEGFile writes them.
bool WriteNewJPEGBytes(const QByteArray& jpeg, const QString& path,
                       FileOps& ops = FileOps::system());

// The same for a new picture: the file is created, never opened through a symbolic link.
// Returns false, with nothing written, when the name is in use (a dangling link counts).
bool WriteNewJPEGFile(const PictureBuffer& dib, const QString& path, int quality,
                      JpegEncoder& encoder, FileOps& ops = FileOps::system());

// The rows of a bitmap file encoded at the quality as they are read, a band at a time, into
// the pending file as the encoder produces it, which is then synced (not yet named).
// Throws JpegError when the encoder or the write fails, FileError (naming the bitmap) when
// the bitmap cannot be read.
void WriteJPEGRows(const DirectBitmap& bitmap, PendingFile& file, int quality);

} // namespace inkwick
