#pragma once

#include <QString>

namespace inkwick {

class cDIBSection;
class JpegEncoder;

// Writes the buffer as a JPEG file of its exact size at the quality (1 to 100). The new
// file is written beside the path and renamed over it, so a failure keeps a file that
// stood there; a replaced file's mode and access and modification times are carried
// over. Returns true; failures throw JpegError ("Failed to initialise the JPEG library: "
// or "Failed to save to JPG " followed by the code).
bool WriteJPEGFile(const cDIBSection& dib, const QString& path, int quality);
bool WriteJPEGFile(const cDIBSection& dib, const QString& path, int quality, JpegEncoder& encoder);

} // namespace inkwick
