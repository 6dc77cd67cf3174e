// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace inkwick::fuzz {

// A folder of the fuzz run's own, made once and removed when the run ends. The readers take
// file names, so every input is written here first; a folder under /dev/shm keeps that cheap.
class FuzzScratch {
public:
    // The one scratch folder of this process.
    static FuzzScratch& instance();

    // The full path of leaf inside the scratch folder.
    QString path(const QString& leaf) const;
    // Writes the bytes to the leaf, replacing what was there; aborts when it cannot.
    QString write(const QString& leaf, const QByteArray& bytes) const;
    // Removes everything inside the folder, so no input sees what an earlier one left.
    void clear() const;

    // Sets up what Qt needs without a display (fonts for metafiles and pictures), once.
    static void startGui();

private:
    FuzzScratch();

    QTemporaryDir m_dir;
};

// The input as bytes, without a copy; valid for the length of one call.
inline QByteArray inputBytes(const uint8_t* data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

// With INKWICK_FUZZ_VERBOSE set, says what an input came to (to check what a seed reaches).
void note(const QString& what);

// A property every input must keep. Breaking it is a fault like a crash, so the run stops
// and keeps the input.
[[noreturn]] void broken(const char* what, const QString& detail = QString());

} // namespace inkwick::fuzz

#define FUZZ_REQUIRE(condition, ...)                                                               \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::inkwick::fuzz::broken(#condition __VA_OPT__(, ) __VA_ARGS__);                        \
    } while (false)
