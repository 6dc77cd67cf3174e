// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/UploadList.h"

#include "core/BlogPath.h"

namespace inkwick {

// Keeps the upload lines twice, as an ordered list and as a set for lookup, and changes the two
// together so that they hold the same lines. Both forms of add go through append, which refuses
// duplicates. Listeners are signalled after both containers are updated, and not at all when a
// call changed nothing.
UploadList::UploadList(QObject* parent) : QObject(parent) {}

QString UploadList::lineFault(const QString& line) {
    const QStringView path = line.startsWith(deletePrefix())
                                 ? QStringView(line).mid(deletePrefix().size())
                                 : QStringView(line);
    return BlogPath::pathFault(path);
}

QString UploadList::shown(const QString& line) {
    constexpr qsizetype MaxShown = 200;
    QString text;
    for (const QChar c : QStringView(line).left(MaxShown)) {
        // A newline comes out as \x0a, so the result stays on one line.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    if (line.size() > MaxShown)
        text += QStringLiteral("...");
    return text;
}

bool UploadList::append(const QString& line) {
    if (m_present.contains(line)) // QString compares exactly, case-sensitively
        return false;
    m_present.insert(line);
    m_lines.append(line);
    return true;
}

void UploadList::add(const QString& line) {
    if (append(line))
        Q_EMIT changed();
}

void UploadList::add(const QStringList& lines) {
    m_present.reserve(m_present.size() + lines.size());
    m_lines.reserve(m_lines.size() + lines.size());
    bool added = false;
    // append stands first because || would otherwise skip it once one line had been added.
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
        // The set tells cheaply whether the line is listed; removeOne is then enough, since no
        // line stands there twice.
        if (m_present.remove(line)) {
            m_lines.removeOne(line);
            removed = true;
        }
    }
    if (removed)
        Q_EMIT changed();
}

} // namespace inkwick
