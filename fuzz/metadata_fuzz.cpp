// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata filter of copied pictures, over bytes of any kind, as a JPEG and as a PNG:
// it either says why it cannot follow the file, or gives a file of the same kind, not
// larger than the input but for the one orientation it writes anew, from which a second
// pass takes nothing more.
#include "fuzz/FuzzScratch.h"
#include "pictures/MetadataFilter.h"

using namespace inkwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray in = fuzz::inputBytes(data, size);
    for (const bool png : {false, true}) {
        const auto filter = [png](const QByteArray& bytes) {
            return png ? MetadataFilter::png(bytes) : MetadataFilter::jpeg(bytes);
        };
        const MetadataFilter::Result out = filter(in);
        if (!out.fault.isEmpty()) {
            FUZZ_REQUIRE(out.bytes.isEmpty() && !out.removed);
            continue;
        }
        FUZZ_REQUIRE(out.bytes.startsWith(png ? QByteArray("\x89PNG\r\n\x1a\n", 8)
                                              : QByteArray("\xFF\xD8", 2)));
        // The orientation segment may be written a little longer than a crafted one.
        FUZZ_REQUIRE(out.bytes.size() <= in.size() + 36,
                     QStringLiteral("%1 from %2").arg(out.bytes.size()).arg(in.size()));
        const MetadataFilter::Result again = filter(out.bytes);
        FUZZ_REQUIRE(again.fault.isEmpty(), again.fault);
        FUZZ_REQUIRE(!again.removed);
        FUZZ_REQUIRE(again.bytes == out.bytes);
    }
    const int orientation = MetadataFilter::exifOrientation(in);
    FUZZ_REQUIRE(orientation >= 0 && orientation <= 8);
    return 0;
}
