// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing of a Windows or enhanced metafile as the drawing process does it (the build
// gives the kind as FUZZ_METAFILE_EMF), in this process. Our own checks of the headers and
// sizes come first; the metafile libraries behind them are not safe with hostile files, which
// is why the program draws in a process of its own: an input that fails inside a library
// here is one the program must survive through that process (the wmf and emf targets).
#include "fuzz/FuzzScratch.h"
#include "pictures/metafile/MetafileDraw.h"

using namespace inkwick;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::FuzzScratch::startGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MetafileKind kind = FUZZ_METAFILE_EMF ? MetafileKind::Emf : MetafileKind::Wmf;
    const DrawnMetafile drawn = drawMetafile(reinterpret_cast<const char*>(data), size, kind);
    fuzz::note(QStringLiteral("%1 x %2: %3")
                   .arg(drawn.image.width())
                   .arg(drawn.image.height())
                   .arg(drawn.reason));
    if (drawn.image.isNull()) {
        FUZZ_REQUIRE(!drawn.reason.isEmpty());
        return 0;
    }
    FUZZ_REQUIRE(drawn.reason.isEmpty(), drawn.reason);
    FUZZ_REQUIRE(drawn.image.format() == QImage::Format_RGB32);
    FUZZ_REQUIRE(qint64(drawn.image.width()) * drawn.image.height() <= metafileprotocol::MaxPixels);
    return 0;
}
