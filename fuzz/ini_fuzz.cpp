// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting a key from an INI file of any content: the file either stays byte for byte, or
// loses exactly one whole line, the line of a key of that name; nothing else moves.
//
// Input, in parts split by the bytes 01 02: the file, the section name and the key name
// (both UTF-8).
#include "fuzz/FuzzBlog.h"
#include "fuzz/FuzzScratch.h"

#include <QFile>
#include <tarrow/Tarrow.h>

using namespace inkwick;

namespace {

QByteArray fileBytes(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        fuzz::broken("INI file read back", file);
    return in.readAll();
}

// The one whole line (up to and with its "\n") whose removal turns before into after. A
// UTF-8 byte-order mark is no part of the first line.
std::optional<QByteArray> removedLine(const QByteArray& before, const QByteArray& after) {
    qsizetype start = before.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < before.size()) {
        const qsizetype newline = before.indexOf('\n', start);
        const qsizetype next = newline < 0 ? before.size() : newline + 1;
        if (before.left(start) + before.mid(next) == after)
            return before.mid(start, next - start);
        start = next;
    }
    return std::nullopt;
}

// Names are trimmed of spaces and tabs only, as INI files have them.
QByteArray blankTrimmed(QByteArray text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = fuzz::inputParts(fuzz::inputBytes(data, size), 3);
    const fuzz::FuzzScratch& scratch = fuzz::FuzzScratch::instance();
    scratch.clear();
    const QString file = scratch.write(QStringLiteral("settings.ini"), parts[0]);
    const QString section = QString::fromUtf8(parts[1]);
    const QString key = QString::fromUtf8(parts[2]);

    tarrow::Tarrow().RemoveINIKey(section, key, file);
    const QByteArray after = fileBytes(file);
    if (after == parts[0])
        return 0;
    const std::optional<QByteArray> line = removedLine(parts[0], after);
    FUZZ_REQUIRE(line.has_value(), QString::fromLatin1(after));
    QByteArray text = *line;
    while (!text.isEmpty() && (text.back() == '\n' || text.back() == '\r'))
        text.chop(1);
    const QByteArray name =
        blankTrimmed(text.left(text.indexOf('=') < 0 ? text.size() : text.indexOf('=')));
    FUZZ_REQUIRE(QString::fromUtf8(name).compare(key, Qt::CaseInsensitive) == 0,
                 QString::fromLatin1(*line));
    return 0;
}
