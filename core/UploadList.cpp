#include "core/UploadList.h"

namespace inkwick {

UploadList::UploadList(QObject* parent) : QObject(parent) {}

void UploadList::FTP(const QString& FleNme) {
    if (m_lines.contains(FleNme)) // QStringList compares exactly, case-sensitively
        return;
    m_lines.append(FleNme);
    Q_EMIT changed();
}

void UploadList::clear() {
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    Q_EMIT changed();
}

} // namespace inkwick
