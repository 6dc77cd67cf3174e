#include "core/EntryFile.h"

#include "core/FileError.h"

#include <QFile>
#include <QSaveFile>

namespace inkwick {

QString readEntryFile(const QString& file) {
    QFile in(file);
    if (!in.exists())
        return QString();
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(file, in.errorString());
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw FileError(file, in.errorString());
    return QString::fromUtf8(bytes);
}

void writeEntryFile(const QString& text, const QString& file) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw FileError(file, out.errorString());
    const QByteArray bytes = text.toUtf8();
    if (out.write(bytes) != bytes.size()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        throw FileError(file, reason);
    }
    if (!out.commit())
        throw FileError(file, out.errorString());
}

} // namespace inkwick
