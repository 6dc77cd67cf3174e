// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Ui.h"

#include <QString>
#include <optional>

namespace inkwick {

// What the table creation dialog holds, with its start values. Texts are used exactly as
// typed.
struct TableSettings {
    // The swatch mark for "no colour": the system colour of button faces.
    static constexpr qint32 DefaultColour = static_cast<qint32>(0x8000000F);

    QString columns = QStringLiteral("2");
    QString rows = QStringLiteral("2");
    QString borderSize = QStringLiteral("0");
    QString cellPadding = QStringLiteral("1");
    QString cellSpacing = QStringLiteral("2");
    QString width;
    bool widthPercent = true;
    QString height;
    bool heightPercent = true;
    QString align = QStringLiteral("Centre"); // Left, Centre, Right, Justify

    QString cellWidth;
    bool cellWidthPercent = true;
    QString cellHeight;
    bool cellHeightPercent = true;
    QString cellHAlign = QStringLiteral("Left"); // Left, Centre, Right, Justify
    QString cellVAlign = QStringLiteral("Top");  // Top, Middle, Baseline, Bottom
    QString contents = QStringLiteral("&nbsp;");

    // Background, border, border dark, border light: 0x00BBGGRR or DefaultColour.
    qint32 colours[4] = {DefaultColour, DefaultColour, DefaultColour, DefaultColour};
};

// Builds the HTML of a table from the dialog's settings.
class TableBuilder {
public:
    // The most rows or columns a table may have.
    static constexpr int MaxCount = 32767;
    // The longest table text the builder makes; larger tables are refused, not built.
    static constexpr qsizetype MaxLength = 16 * 1024 * 1024;

    // A colour number as decimal text to an HTML colour in double quotes: "16711680" (pure
    // blue, 0xFF0000) gives "\"#0000FF\"".
    static QString Col2HTML(const QString& colour);

    // The table, with selected (if not empty) as the first cell's contents. On bad input
    // shows the error through ui and returns nothing.
    static std::optional<QString> build(const TableSettings& settings, const QString& selected,
                                        Ui& ui);
};

} // namespace inkwick
