// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace inkwick {

// The files-to-upload list: paths relative to the blog folder (and "DELETE: " lines), each at
// most once, in the order they were added. Lines compare exactly and case-sensitively.
// A set beside the list answers "is it there?" at once, so a long list saved by an
// earlier run loads in time linear in its length.
class UploadList : public QObject {
    Q_OBJECT
public:
    explicit UploadList(QObject* parent = nullptr);

    // The prefix of a line whose file is to be removed on the server.
    static QString deletePrefix() { return QStringLiteral("DELETE: "); }
    // Why the line cannot stand on the list: the path it names (after an optional "DELETE: ")
    // is no relative path of plain names inside the blog folder (BlogPath's rule). Empty when
    // it can. Lines read from a file (the settings file, a journal) pass this before they are
    // listed, so that none can make Upload send or remove anything outside the folder.
    static QString lineFault(const QString& line);
    // The line as a message shows it: control characters as \x.. escapes and a very long line
    // cut short, so that a crafted line can neither hide nor flood the rest of the message.
    static QString shown(const QString& line);

    // Adds the line unless an identical line is already there.
    void add(const QString& line);
    // Adds each line as add(line) would, in order, and announces the change once.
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
