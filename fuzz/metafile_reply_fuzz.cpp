// SPDX-License-Identifier: GPL-3.0-or-later
// The program's side of the drawing process: whatever the process writes and however it
// ends, the import gets the picture the reply describes or a FileError naming the file,
// never a crash, a hang or a picture made of a broken reply. A shell stands in for the
// drawing process and answers with the input.
//
// Input: one byte for how the stand-in ends (0 normally, 1 refusing, 2 with another code,
// 3 killed by a signal), then what it writes to standard output.
#include "core/FileError.h"
#include "fuzz/FuzzScratch.h"
#include "pictures/Metafile.h"
#include "pictures/metafile/MetafileProtocol.h"

#include <cstring>

using namespace inkwick;
namespace protocol = metafileprotocol;

namespace {

// What the protocol calls a picture: the magic, a width and a height that fit, and exactly
// their pixels.
bool isPicture(const QByteArray& reply, QSize& size) {
    if (reply.size() < protocol::HeaderSize ||
        std::memcmp(reply.constData(), protocol::Magic, sizeof protocol::Magic) != 0)
        return false;
    quint32 wh[2];
    std::memcpy(wh, reply.constData() + 4, sizeof wh);
    if (wh[0] == 0 || wh[1] == 0 || quint64(wh[0]) * wh[1] > quint64(protocol::MaxPixels))
        return false;
    size = QSize(int(wh[0]), int(wh[1]));
    return reply.size() == protocol::HeaderSize + qint64(wh[0]) * wh[1] * 4;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int ending = data[0] % 4;
    const QByteArray reply = fuzz::inputBytes(data + 1, size - 1);
    static const char* const scripts[] = {"cat", "cat; exit 2", "cat; exit 1", "cat; kill -9 $$"};

    MetafileDrawer drawer;
    drawer.program = QStringLiteral("/bin/sh");
    drawer.arguments = {QStringLiteral("-c"), QString::fromLatin1(scripts[ending])};
    drawer.timeoutMs = 10000;
    const QString file = QStringLiteral("picture.emf");
    QSize described;
    const bool picture = ending == 0 && isPicture(reply, described);
    try {
        const QImage image = drawer.draw(reply, false, file);
        FUZZ_REQUIRE(picture);
        FUZZ_REQUIRE(image.size() == described);
        quint32 first;
        std::memcpy(&first, reply.constData() + protocol::HeaderSize, sizeof first);
        FUZZ_REQUIRE(image.pixel(0, 0) == (first | 0xff000000u));
    } catch (const FileError& e) {
        FUZZ_REQUIRE(!picture, e.message());
        FUZZ_REQUIRE(e.file() == file);
        FUZZ_REQUIRE(!e.reason().isEmpty());
    }
    return 0;
}
