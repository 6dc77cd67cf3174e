// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/PreviewProtocol.h"

#include <QJsonDocument>

namespace inkwick {

// Frames messages for the pipe: encode ends compact JSON with a line break, and takeMessage cuts
// the buffer at the first one.
QByteArray PreviewProtocol::encode(const QJsonObject& message) {
    QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact);
    line += '\n';
    return line;
}

std::optional<QJsonObject> PreviewProtocol::takeMessage(QByteArray& buffer) {
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    const QByteArray line = buffer.left(end);
    // The line leaves the buffer before it is decoded, so a broken one cannot hold up those behind
    // it.
    buffer.remove(0, end + 1);
    const QJsonDocument document = QJsonDocument::fromJson(line);
    return document.isObject() ? document.object() : QJsonObject();
}

} // namespace inkwick
