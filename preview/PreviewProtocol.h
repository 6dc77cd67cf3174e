// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <optional>

namespace inkwick {

// The preview helper and the program talk in lines of compact JSON, one object a line: the
// program sends commands ("cmd"), the helper answers with events ("event"). A line is never
// split, so either side reads whole messages however the pipe delivers the bytes.
class PreviewProtocol {
public:
    // The object as one line, with its line break.
    static QByteArray encode(const QJsonObject& message);

    // Takes the next whole line out of buffer and decodes it; none while no whole line is
    // there. A line that is not a JSON object comes back as an empty object, so a reader
    // skips it and goes on with the next.
    static std::optional<QJsonObject> takeMessage(QByteArray& buffer);
};

} // namespace inkwick
