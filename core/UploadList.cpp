// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/UploadList.h"

namespace inkwick {

// Keeps the ordered list and the set beside it in step: insertions go through append, while clear
// and remove change both. changed() is emitted only after both hold the new state, once per call
// and not at all when nothing changed.
UploadList::UploadList(QObject* parent) : QObject(parent) {}

bool UploadList::append(const QString& line) {
    if (m_present.contains(line)) // QString compares exactly, case-sensitively
        return false;
    m_present.insert(line);
    m_lines.append(line);
    return true;
}

void UploadList::FTP(const QString& FleNme) {
    if (append(FleNme))
        Q_EMIT changed();
}

void UploadList::add(const QStringList& lines) {
    m_present.reserve(m_present.size() + lines.size());
    m_lines.reserve(m_lines.size() + lines.size());
    bool added = false;
    // append comes first in the condition: with the operands swapped, the first line added would
    // short-circuit the rest away.
    for (const QString& line : lines)
        added = append(line) || added;
    if (added)
        Q_EMIT changed();
}

void UploadList::clear() {
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    m_present.clear();
    Q_EMIT changed();
}

void UploadList::remove(const QStringList& lines) {
    bool removed = false;
    for (const QString& line : lines) {
        if (m_present.remove(line)) {
            m_lines.removeOne(line);
            removed = true;
        }
    }
    if (removed)
        Q_EMIT changed();
}

} // namespace inkwick
