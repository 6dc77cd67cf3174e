// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace inkwick {

// Reads rsync's standard output as it comes, run with --info=name1,remove1,progress1 (the
// sending run) or --info=del1 (the deleting run) and -8: a name line before each file is
// sent, progress lines ended by CR, "sender removed NAME" when the receiver has the file,
// "deleting NAME" when a file is gone on the receiver, "cannot delete non-empty directory:
// NAME" when the receiver keeps a folder it was asked to delete (and still ends with 0).
class RsyncOutput {
public:
    struct Event {
        enum class Kind { Line, Progress, Received, Deleted, Kept };
        Kind kind;
        QString name;          // Line: the whole line; Received, Deleted, Kept: the file
        qint64 bytes = 0;      // Progress: bytes of the current file sent so far
        bool finished = false; // Progress: the file's last line, "(xfr#..."
    };

    // The events of the lines that `data` completes.
    QList<Event> feed(const QByteArray& data);
    // The events of what is left after the last line break.
    QList<Event> finish();

    // rsync writes a byte it will not print as "\#" and three octal digits.
    static QString decodeName(const QByteArray& text);

private:
    void parseLine(const QByteArray& line, QList<Event>& events);
    QByteArray m_pending;
};

} // namespace inkwick
