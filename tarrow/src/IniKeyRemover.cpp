// SPDX-License-Identifier: LGPL-2.1-or-later
#include "IniKeyRemover.h"

#include <QByteArrayView>

namespace tarrow {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into the caller's bytes, so it is valid only while those bytes live.
QByteArrayView trimmed(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// Only the bytes from the file are decoded as UTF-8 here; comparing as text lets letters beyond
// ASCII match without regard to case too.
bool sameName(QByteArrayView bytes, const QString& name) {
    return QString::compare(QString::fromUtf8(bytes), name, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QByteArray> IniKeyRemover::removeKey(const QByteArray& content,
                                                   const QString& section, const QString& key) {
    // A line such as "=value" has an empty name, which an empty key would otherwise match and
    // delete.
    if (key.isEmpty())
        return std::nullopt;
    bool inSection = section.isEmpty();
    // A file saved by an editor as UTF-8 may begin with a byte-order mark; it is no part of
    // the first line's text, and stays in the file.
    qsizetype lineStart = content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (lineStart < content.size()) {
        const qsizetype newline = content.indexOf('\n', lineStart);
        // The range up to next includes the line's own newline, so removing it leaves no blank
        // line behind.
        const qsizetype next = newline < 0 ? content.size() : newline + 1;
        QByteArrayView line = QByteArrayView(content).sliced(lineStart, next - lineStart);
        while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
            line.chop(1);
        line = trimmed(line);
        // The last bracket ends the name: "[a]b]" names the section "a]b", and text after that
        // bracket is ignored. Without one, the line is read as a key.
        const qsizetype close = line.lastIndexOf(']');
        if (line.startsWith('[') && close > 0) {
            inSection = sameName(trimmed(line.sliced(1, close - 1)), section);
        } else if (inSection && !line.isEmpty() && !line.startsWith(';')) {
            const qsizetype equals = line.indexOf('=');
            // A line without "=" counts as a key named by its whole text.
            const QByteArrayView name = trimmed(equals < 0 ? line : line.first(equals));
            if (sameName(name, key)) {
                QByteArray result = content;
                result.remove(lineStart, next - lineStart);
                return result;
            }
        }
        lineStart = next;
    }
    return std::nullopt;
}

} // namespace tarrow
