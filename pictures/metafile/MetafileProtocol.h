// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace inkwick::metafileprotocol {

// How the program and its drawing process inkwick-metafile talk. The program runs
// "inkwick-metafile wmf" or "inkwick-metafile emf" and writes the metafile's bytes to its
// standard input. The drawing goes to standard output: the four bytes of Magic, the width
// and the height as 32-bit numbers in the machine's order, then width × height pixels of
// 32 bits (0xffRRGGBB), row by row from the top. A file that is not a metafile that can
// be drawn ends the process with Refused and one line of reason on standard output; any
// other ending is a failure of the drawing itself. Standard error is the program's own.
inline constexpr char Magic[4] = {'I', 'W', 'K', 'M'};
inline constexpr int HeaderSize = 12;
inline constexpr int Refused = 2;
inline constexpr int Usage = 64;

// Pictures larger than this are not drawn (64 megapixels, 256 MB of pixels): a damaged
// header must not ask for gigabytes.
inline constexpr qint64 MaxPixels = qint64(1) << 26;

// Whether a picture of width × height has a size that is drawn. Each side is checked before
// the product, so that sides from a hostile header (up to 2^32 each) cannot overflow it.
inline constexpr bool isDrawnSize(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= MaxPixels && height <= MaxPixels &&
           width * height <= MaxPixels;
}

// Metafiles are rarely more than a few megabytes; larger input is refused unread.
inline constexpr qint64 MaxInputBytes = qint64(64) << 20;

} // namespace inkwick::metafileprotocol
