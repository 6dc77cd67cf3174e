#include "core/EntryFile.h"

#include "core/FileBytes.h"

namespace inkwick {

QString readEntryFile(const QString& file) {
    return QString::fromUtf8(readFileBytes(file));
}

void writeEntryFile(const QString& text, const QString& file) {
    writeFileBytes(text.toUtf8(), file);
}

} // namespace inkwick
