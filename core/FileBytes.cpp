#include "core/FileBytes.h"

#include "core/FileError.h"

#include <QFile>
#include <QSaveFile>

namespace inkwick {

QByteArray readFileBytes(const QString& file) {
    QFile in(file);
    if (!in.exists())
        return QByteArray();
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(file, in.errorString());
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw FileError(file, in.errorString());
    return bytes;
}

void writeFileBytes(const QByteArray& bytes, const QString& file) {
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

} // namespace inkwick
