#include "core/TextFile.h"

#include "core/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace inkwick {

namespace {

QByteArray toBytes(const QString& text) {
    // Pages are mostly one byte per character already; converting them in one pass keeps a
    // large index page cheap to write.
    const bool oneByteEach =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    if (oneByteEach)
        return text.toLatin1();

    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c <= 0xFF) {
            bytes.append(static_cast<char>(c));
            continue;
        }
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
            ++i;
        }
        bytes.append("&#").append(QByteArray::number(static_cast<quint32>(code))).append(';');
    }
    return bytes;
}

void writeAtomically(const QByteArray& bytes, const QString& file) {
    // QSaveFile writes beside the target and renames over it, keeping the old file's
    // permissions: a failed write never leaves a half page behind.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw FileError(file, out.errorString());
    if (out.write(bytes) != bytes.size()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        throw FileError(file, reason);
    }
    if (!out.commit())
        throw FileError(file, out.errorString());
}

} // namespace

QString GetFileContents(const QString& file) {
    QFile in(file);
    if (!in.exists())
        return QString();
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(file, in.errorString());
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw FileError(file, in.errorString());
    return QString::fromLatin1(bytes);
}

void WriteFileContents(const QString& text, const QString& file) {
    writeAtomically(toBytes(text), file);
}

void CopyFileContents(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(from, in.errorString());
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw FileError(from, in.errorString());
    writeAtomically(bytes, to);
}

} // namespace inkwick
