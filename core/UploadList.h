// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace inkwick {

// The files-to-upload list: leaf names (and "DELETE: " lines), each at most once,
// in the order they were added. Lines compare exactly and case-sensitively.
// A set beside the list answers "is it there?" at once, so a long list saved by an
// earlier run loads in time linear in its length.
class UploadList : public QObject {
    Q_OBJECT
public:
    explicit UploadList(QObject* parent = nullptr);

    // Adds FleNme unless an identical line is already there.
    void FTP(const QString& FleNme);
    // Adds each line as FTP would, in order, and announces the change once.
    void add(const QStringList& lines);
    void clear();
    // Takes these lines off the list (an upload has sent or removed their files).
    void remove(const QStringList& lines);
    const QStringList& lines() const { return m_lines; }
    bool contains(const QString& line) const { return m_present.contains(line); }
    qsizetype size() const { return m_lines.size(); }

Q_SIGNALS:
    // The list grows line by line, is emptied, or loses the lines an upload confirmed: a
    // listener may add what is new, and must show it afresh when it got shorter.
    void changed();

private:
    bool append(const QString& line);

    QStringList m_lines;
    QSet<QString> m_present;
};

} // namespace inkwick
