// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace inkwick {

// Colour numbers are 0x00BBGGRR; a number with the high bit set names a system colour.
// The two system colours the editor starts with, stored as signed 32-bit numbers.
inline constexpr qint32 SystemWindowText = static_cast<qint32>(0x80000008u); // -2147483640
inline constexpr qint32 SystemWindow = static_cast<qint32>(0x80000005u);     // -2147483643

// The look of the entry text box as it is saved between runs.
struct EditorLook {
    QString fontName = QStringLiteral("Courier New");
    float fontSize = 10.5f;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    qint32 foreColour = SystemWindowText;
    qint32 backColour = SystemWindow;

    bool operator==(const EditorLook&) const = default;
};

} // namespace inkwick
