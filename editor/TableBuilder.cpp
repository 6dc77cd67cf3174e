// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/TableBuilder.h"

#include <QLocale>

#include <cmath>

namespace inkwick {

namespace {
// Turns the table dialog's texts and choices into HTML, or shows one error message and returns
// nothing. build first collects the attributes, then reads the column count and the row count,
// works out the exact length of the result, and only then makes the rows. Because columns are read
// first, two bad counts give only the message about columns.
const QString CrLf = QStringLiteral("\r\n");
const QString Q = QStringLiteral("\"");

// Starts with a space so that results can be joined straight onto a tag name: "width" and "50%"
// give a space followed by width="50%".
QString attribute(const QString& name, const QString& value) {
    return QLatin1Char(' ') + name + QLatin1Char('=') + Q + value + Q;
}

// "Centre" is spelt the HTML way; everything lower case.
QString alignValue(const QString& caption) {
    QString value = caption;
    value.replace(QStringLiteral("Centre"), QStringLiteral("center"));
    return value.toLower();
}

// A count as the person typed it: any number the locale reads, cut to its whole part.
enum class Count { NotANumber, TooFew, TooMany, Ok };
// Writes count only when it returns Ok. "2.9" gives 2, "0.5" is TooFew, "32767.5" still gives
// 32767, and "32768" is TooMany.
Count readCount(const QString& text, int& count) {
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    // The locale can read infinity and not-a-number as valid. The latter would pass both range
    // tests below, as its comparisons are false, and reach the cast to int.
    if (!ok || !std::isfinite(value))
        return Count::NotANumber;
    if (value < 1)
        return Count::TooFew;
    // Tested before the cast, because converting a double outside the range of int is undefined.
    if (value >= TableBuilder::MaxCount + 1)
        return Count::TooMany;
    count = static_cast<int>(std::floor(value));
    return Count::Ok;
}

// Leaves the message to this one place, so build can simply stop on false. The two nouns are the
// singular and plural used in the texts.
bool checkCount(const QString& text, int& count, const QString& what, const QString& plural,
                Ui& ui) {
    QString error;
    switch (readCount(text, count)) {
    case Count::Ok:
        return true;
    case Count::NotANumber:
        error = QStringLiteral("A number was not entered into the %1 text box, please enter a "
                               "number and try clicking OK again")
                    .arg(plural);
        break;
    case Count::TooFew:
        error = QStringLiteral("Please enter at least 1 %1 to generate").arg(what);
        break;
    case Count::TooMany:
        error = QStringLiteral("Please enter at most %1 %2 to generate")
                    .arg(TableBuilder::MaxCount)
                    .arg(plural);
        break;
    }
    ui.message(MsgIcon::Exclamation, QStringLiteral("Table Creation Error"), error);
    return false;
}
} // namespace

// The number's hex digits run blue, green, red, so the pairs are taken from the back. "255"
// becomes "FF", is padded to "0000FF" and gives #FF0000. Text that is not a whole number counts as
// 0 and gives #000000.
QString TableBuilder::Col2HTML(const QString& colour) {
    const QString hex =
        QString::number(colour.toLongLong(), 16).toUpper().rightJustified(6, QLatin1Char('0'));
    return Q + QLatin1Char('#') + hex.mid(4, 2) + hex.mid(2, 2) + hex.mid(0, 2) + Q;
}

std::optional<QString> TableBuilder::build(const TableSettings& s, const QString& selected,
                                           Ui& ui) {
    // All cells share these attributes, so they are put together once. Empty sizes are left out,
    // while align and valign are written in every case.
    QString cell;
    if (!s.cellWidth.isEmpty())
        cell += attribute(QStringLiteral("width"),
                          s.cellWidth + (s.cellWidthPercent ? QStringLiteral("%") : QString()));
    cell += attribute(QStringLiteral("align"), alignValue(s.cellHAlign));
    if (!s.cellHeight.isEmpty())
        cell += attribute(QStringLiteral("height"),
                          s.cellHeight + (s.cellHeightPercent ? QStringLiteral("%") : QString()));
    cell += attribute(QStringLiteral("valign"), s.cellVAlign.toLower());

    QString head = QStringLiteral("<div align=") + Q + alignValue(s.align) + Q +
                   QStringLiteral(">") + CrLf + CrLf + QStringLiteral("<table");
    if (!s.borderSize.isEmpty())
        head += attribute(QStringLiteral("border"), s.borderSize);
    if (!s.cellPadding.isEmpty())
        head += attribute(QStringLiteral("cellpadding"), s.cellPadding);
    if (!s.cellSpacing.isEmpty())
        head += attribute(QStringLiteral("cellspacing"), s.cellSpacing);
    if (!s.width.isEmpty())
        head += attribute(QStringLiteral("width"),
                          s.width + (s.widthPercent ? QStringLiteral("%") : QString()));
    if (!s.height.isEmpty())
        head += attribute(QStringLiteral("height"),
                          s.height + (s.heightPercent ? QStringLiteral("%") : QString()));
    // The order has to match TableSettings::colours, since the same index picks the name and the
    // value.
    static const char* const colourNames[4] = {"bgcolor", "bordercolor", "bordercolordark",
                                               "bordercolorlight"};
    for (int i = 0; i < 4; ++i) {
        if (s.colours[i] != TableSettings::DefaultColour)
            head += QLatin1Char(' ') + QLatin1String(colourNames[i]) + QLatin1Char('=') +
                    Col2HTML(QString::number(s.colours[i]));
    }
    head += QStringLiteral(">") + CrLf + CrLf;

    int columns = 0;
    if (!checkCount(s.columns, columns, QStringLiteral("column"), QStringLiteral("columns"), ui))
        return std::nullopt;

    const QString cellStart = QStringLiteral("<td") + cell + QStringLiteral(">");
    const QString cellEnd = QStringLiteral("</td>") + CrLf;
    const QString firstContents = selected.isEmpty() ? s.contents : selected;
    // With the default settings a cell start has 30 characters, the contents 6 and the cell end 7,
    // so a cell has 43. Two columns and the leading line break make a row of 88; a selected text
    // of 3 characters makes the first row 85.
    const qsizetype otherCellLength = cellStart.size() + s.contents.size() + cellEnd.size();
    const qsizetype otherRowLength = CrLf.size() + columns * otherCellLength;
    const qsizetype firstRowLength = otherRowLength - s.contents.size() + firstContents.size();

    int rows = 0;
    // Success also means at least one row, so rows - 1 in the length below cannot be negative.
    if (!checkCount(s.rows, rows, QStringLiteral("row"), QStringLiteral("rows"), ui))
        return std::nullopt;

    const QString rowStart = QStringLiteral("<tr>");
    const QString rowEnd = QStringLiteral("</tr>") + CrLf;
    const QString tail = CrLf + QStringLiteral("</table>") + CrLf + CrLf + QStringLiteral("</div>");
    // Counted before anything is built: the largest counts would not fit in memory.
    const qsizetype length = head.size() + firstRowLength + qsizetype(rows - 1) * otherRowLength +
                             qsizetype(rows) * (rowStart.size() + rowEnd.size()) + tail.size();
    // The row tags add 11 characters to each row, so two default rows without a selected text take
    // 2 * (88 + 11) = 198 between head and tail. Any change to the pieces joined below has to be
    // made in this sum too.
    if (length > MaxLength) {
        ui.message(MsgIcon::Exclamation, QStringLiteral("Table Creation Error"),
                   QStringLiteral("The table would be too large to insert, please enter fewer "
                                  "rows or columns and try clicking OK again"));
        return std::nullopt;
    }

    // This leading line break is the CrLf.size() counted in otherRowLength.
    QString firstRow = CrLf;
    QString otherRow = CrLf;
    firstRow.reserve(firstRowLength);
    otherRow.reserve(otherRowLength);
    for (int c = 0; c < columns; ++c) {
        firstRow += cellStart + (c == 0 ? firstContents : s.contents) + cellEnd;
        otherRow += cellStart + s.contents + cellEnd;
    }

    QString table;
    table.reserve(length);
    table += head;
    // Only the first row can differ, so the others reuse one finished string and the cells are not
    // joined again for each row.
    for (int r = 0; r < rows; ++r)
        table += rowStart + (r == 0 ? firstRow : otherRow) + rowEnd;
    table += tail;
    return table;
}

} // namespace inkwick
