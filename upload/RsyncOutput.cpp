// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/RsyncOutput.h"

namespace inkwick {

namespace {

// Turns the bytes of rsync's output into events, one for each line that is not empty. feed()
// collects the bytes in m_pending and passes each completed line to parseLine(), which picks the
// kind by a fixed prefix or the shape of a progress line. finish() is called after the last feed()
// to take a line left without an ending.
bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "    3,000,000  45%   10.00MB/s ..." gives 3000000; any other line nothing.
bool progressBytes(const QByteArray& line, qint64& bytes) {
    qsizetype i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;
    if (i == line.size() || !isDigit(line[i]))
        return false;
    qint64 value = 0;
    for (; i < line.size() && (isDigit(line[i]) || line[i] == ',' || line[i] == '.'); ++i) {
        // Commas and dots are passed over as group separators, so "3,000,000" builds up to
        // 3000000.
        if (isDigit(line[i]))
            value = value * 10 + (line[i] - '0');
    }
    if (i == line.size() || line[i] != ' ')
        return false;
    while (i < line.size() && line[i] == ' ')
        ++i;
    const qsizetype percentStart = i;
    while (i < line.size() && isDigit(line[i]))
        ++i;
    // The number alone is not enough: "3 cats.jpg" has no digits and "%" after the space and stays
    // a plain line.
    if (i == percentStart || i == line.size() || line[i] != '%')
        return false;
    bytes = value;
    return true;
}

} // namespace

QString RsyncOutput::decodeName(const QByteArray& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "\#303\#251" gives the bytes 0xC3 and 0xA9, which together are "é". The bytes are
        // therefore collected first and read as UTF-8 only at the end. An incomplete escape is
        // copied as it stands.
        if (text[i] == '\\' && i + 4 < text.size() && text[i + 1] == '#' && isOctal(text[i + 2]) &&
            isOctal(text[i + 3]) && isOctal(text[i + 4])) {
            bytes +=
                char(((text[i + 2] - '0') << 6) | ((text[i + 3] - '0') << 3) | (text[i + 4] - '0'));
            i += 4;
        } else {
            bytes += text[i];
        }
    }
    return QString::fromUtf8(bytes);
}

void RsyncOutput::parseLine(const QByteArray& line, QList<Event>& events) {
    if (line.isEmpty())
        return;
    static const QByteArray received("sender removed ");
    static const QByteArray deleted("deleting ");
    static const QByteArray kept("cannot delete non-empty directory: ");
    qint64 bytes = 0;
    if (line.startsWith(received))
        events.append({Event::Kind::Received, decodeName(line.mid(received.size())), 0, false});
    else if (line.startsWith(deleted))
        events.append({Event::Kind::Deleted, decodeName(line.mid(deleted.size())), 0, false});
    else if (line.startsWith(kept))
        events.append({Event::Kind::Kept, decodeName(line.mid(kept.size())), 0, false});
    else if (progressBytes(line, bytes))
        events.append({Event::Kind::Progress, QString(), bytes, line.contains("(xfr#")});
    else
        events.append({Event::Kind::Line, decodeName(line), 0, false});
}

QList<RsyncOutput::Event> RsyncOutput::feed(const QByteArray& data) {
    QList<Event> events;
    m_pending += data;
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        // CR ends a line as well, since rsync redraws its progress with it. "ab\ncd" gives "ab"
        // and keeps "cd"; a following "e\r" then gives "cde".
        if (m_pending[i] == '\n' || m_pending[i] == '\r') {
            parseLine(m_pending.mid(start, i - start), events);
            start = i + 1;
        }
    }
    m_pending.remove(0, start);
    return events;
}

QList<RsyncOutput::Event> RsyncOutput::finish() {
    QList<Event> events;
    parseLine(m_pending, events);
    // Emptied so that a second call yields no events and the next run starts clear.
    m_pending.clear();
    return events;
}

} // namespace inkwick
