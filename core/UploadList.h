#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace inkwick {

// The files-to-upload list: leaf names (and "DELETE: " lines), each at most once,
// in the order they were added. Lines compare exactly and case-sensitively.
class UploadList : public QObject {
    Q_OBJECT
public:
    explicit UploadList(QObject* parent = nullptr);

    // Adds FleNme unless an identical line is already there.
    void FTP(const QString& FleNme);
    void clear();
    const QStringList& lines() const { return m_lines; }
    bool contains(const QString& line) const { return m_lines.contains(line); }
    qsizetype size() const { return m_lines.size(); }

Q_SIGNALS:
    void changed();

private:
    QStringList m_lines;
};

} // namespace inkwick
