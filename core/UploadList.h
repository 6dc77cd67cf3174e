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
    const QStringList& lines() const { return m_lines; }
    bool contains(const QString& line) const { return m_present.contains(line); }
    qsizetype size() const { return m_lines.size(); }

Q_SIGNALS:
    // The list only grows line by line or is emptied; a listener may add what is new.
    void changed();

private:
    bool append(const QString& line);

    QStringList m_lines;
    QSet<QString> m_present;
};

} // namespace inkwick
