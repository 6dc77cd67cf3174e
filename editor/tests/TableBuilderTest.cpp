// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/TableBuilder.h"

#include "testsupport/ScriptedUi.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace inkwick;

namespace {

// Compares the HTML that TableBuilder::build returns, and the messages it shows on refusal, with
// strings put together here. cell, row and table nest to form the expected markup down to its line
// breaks, with StartTag as the opening tag for untouched settings. Tests of build fill a
// TableSettings and pass a ScriptedUi, whose message list shows whether the user was told
// anything.
const QString CrLf = QStringLiteral("\r\n");

QString cell(const QString& contents, const QString& attributes = R"( align="left" valign="top")") {
    return "<td" + attributes + ">" + contents + "</td>" + CrLf;
}

QString row(const QString& cells) {
    return "<tr>" + CrLf + cells + "</tr>" + CrLf;
}

// rows already ends in a line break, so the CrLf after it makes the blank line expected before the
// closing table tag.
QString table(const QString& tableTag, const QString& rows, const QString& align = "center") {
    return "<div align=\"" + align + "\">" + CrLf + CrLf + tableTag + CrLf + CrLf + rows + CrLf +
           "</table>" + CrLf + CrLf + "</div>";
}

const QString StartTag = R"(<table border="0" cellpadding="1" cellspacing="2">)";

TEST(TableBuilder, StartValuesGiveTwoByTwo) {
    test::ScriptedUi ui;
    const auto result = TableBuilder::build(TableSettings{}, QString(), ui);
    ASSERT_TRUE(result);
    const QString r = row(cell("&nbsp;") + cell("&nbsp;"));
    EXPECT_EQ(*result, table(StartTag, r + r));
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Counts are cut, not rounded: "2.7" gives two columns. The selection goes into the first cell of
// the first row unescaped, tags, ampersand and line break included.
TEST(TableBuilder, WholePartOfTheCountsAndTheSelectionInTheFirstCell) {
    TableSettings s;
    s.columns = "2.7";
    s.rows = "3";
    test::ScriptedUi ui;
    const QString selected = "one\r\n<b>two</b> & more";
    const auto result = TableBuilder::build(s, selected, ui);
    ASSERT_TRUE(result);
    const QString other = row(cell("&nbsp;") + cell("&nbsp;"));
    EXPECT_EQ(*result, table(StartTag, row(cell(selected) + cell("&nbsp;")) + other + other));
}

// The emptied cellPadding leaves its attribute out, while "thick" passes through though it is no
// number. Sizes get a percent sign unless their flag is false: width 80 becomes "80%", height 120
// stays "120". "Centre" is written as "center".
TEST(TableBuilder, AttributesAsTypedWithTheirUnits) {
    TableSettings s;
    s.columns = "1";
    s.rows = "1";
    s.borderSize = "thick";
    s.cellPadding = "";
    s.width = "80";
    s.height = "120";
    s.heightPercent = false;
    s.align = "Justify";
    s.cellWidth = "30";
    s.cellWidthPercent = false;
    s.cellHeight = "10";
    s.cellHAlign = "Centre";
    s.cellVAlign = "Baseline";
    s.contents = "-";
    s.colours[0] = 0xFF0000; // pure blue
    // Red sits in the low byte: 0x123456 has red 56, green 34 and blue 12, so it comes out as
    // #563412.
    s.colours[2] = 0x123456;
    test::ScriptedUi ui;
    const auto result = TableBuilder::build(s, QString(), ui);
    ASSERT_TRUE(result);
    const QString tag = R"(<table border="thick" cellspacing="2" width="80%" height="120")"
                        R"( bgcolor="#0000FF" bordercolordark="#563412">)";
    EXPECT_EQ(*result,
              table(tag,
                    row(cell("-", R"( width="30" align="center" height="10%" valign="baseline")")),
                    "justify"));
}

// Takes the colour as decimal text and returns it with the quotes included: 16711680 is 0xFF0000,
// blue in the high byte, hence "#0000FF".
TEST(TableBuilder, Col2HTML) {
    EXPECT_EQ(TableBuilder::Col2HTML("16711680"), "\"#0000FF\"");
    EXPECT_EQ(TableBuilder::Col2HTML("255"), "\"#FF0000\"");
    EXPECT_EQ(TableBuilder::Col2HTML("0"), "\"#000000\"");
    EXPECT_EQ(TableBuilder::Col2HTML(QString::number(0x0A0B0C)), "\"#0C0B0A\"");
}

TEST(TableBuilder, BadCountsAreRefusedColumnsFirst) {
    const QString columnsNumber = "A number was not entered into the columns text box, please "
                                  "enter a number and try clicking OK again";
    const QString rowsNumber = "A number was not entered into the rows text box, please enter a "
                               "number and try clicking OK again";
    struct Case {
        QString columns;
        QString rows;
        QString message;
    };
    // Where both counts are bad, only the columns message is expected. "0.9" is a number whose
    // whole part is 0, so it fails the minimum; "1e6" parses as a million and fails the maximum,
    // whereas "1e" is no number.
    const Case cases[] = {
        {"", "2", columnsNumber},
        {"two", "x", columnsNumber},
        {"inf", "2", columnsNumber},
        {"0", "2", "Please enter at least 1 column to generate"},
        {"-3", "x", "Please enter at least 1 column to generate"},
        {"0.9", "2", "Please enter at least 1 column to generate"},
        {"32768", "2", "Please enter at most 32767 columns to generate"},
        {"2", "", rowsNumber},
        {"2", "1e", rowsNumber},
        {"2", "-1", "Please enter at least 1 row to generate"},
        {"2", "1e6", "Please enter at most 32767 rows to generate"},
    };
    for (const Case& c : cases) {
        TableSettings s;
        s.columns = c.columns;
        s.rows = c.rows;
        test::ScriptedUi ui;
        EXPECT_FALSE(TableBuilder::build(s, QString(), ui)) << c.columns.toStdString();
        // Stops the test here unless exactly one message came, since the next lines read
        // messages[0].
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(ui.messages[0].title, "Table Creation Error");
        EXPECT_EQ(ui.messages[0].text, c.message);
    }
}

TEST(TableBuilder, CountsAtTheLimitAreAccepted) {
    TableSettings s;
    s.columns = "32767";
    s.rows = "1.5";
    test::ScriptedUi ui;
    const auto result = TableBuilder::build(s, QString(), ui);
    ASSERT_TRUE(result);
    // A closing tag starts with "</td", so "<td" counts each cell once; rows "1.5" gives a single
    // row.
    EXPECT_EQ(result->count("<td"), 32767);
}

// Each count passes its own limit, but together they ask for 1,073,676,289 cells. At 43 characters
// for a default cell that is over 46 billion characters, so the refusal has to come from the
// product.
TEST(TableBuilder, ATableTooLargeForMemoryIsRefusedBeforeItIsBuilt) {
    TableSettings s;
    s.columns = "32767";
    s.rows = "32767";
    test::ScriptedUi ui;
    EXPECT_FALSE(TableBuilder::build(s, QString(), ui));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].title, "Table Creation Error");
    EXPECT_TRUE(ui.messages[0].text.contains("too large"));
}

} // namespace
