// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/MemoryEntryBox.h"

#include <gtest/gtest.h>

using namespace inkwick;

namespace {

TEST(MemoryEntryBoxTest, FollowsTheTextBoxSelectionRules) {
    test::MemoryEntryBox box(QStringLiteral("one\r\ntwo"));

    box.setSelStart(99); // clamped to the end
    EXPECT_EQ(box.selStart(), 8);
    box.setSelStart(3);
    box.setSelLength(99); // clamped to what follows the start
    EXPECT_EQ(box.selLength(), 5);
    EXPECT_EQ(box.selText(), QStringLiteral("\r\ntwo"));

    box.setSelStart(1); // moving the start drops the selection
    EXPECT_EQ(box.selLength(), 0);

    box.select(0, 3);
    box.setSelText(QStringLiteral("<b>one</b>")); // replaces it; the caret ends behind it
    EXPECT_EQ(box.text(), QStringLiteral("<b>one</b>\r\ntwo"));
    EXPECT_EQ(box.selStart(), 10);
    EXPECT_EQ(box.selLength(), 0);

    box.setSelText(QStringLiteral("!")); // with nothing selected it inserts at the caret
    EXPECT_EQ(box.text(), QStringLiteral("<b>one</b>!\r\ntwo"));

    box.select(4, 2);
    box.setText(QStringLiteral("new")); // a new text puts the caret at 0
    EXPECT_EQ(box.selStart(), 0);
    EXPECT_EQ(box.selLength(), 0);

    box.select(-5, -1); // negative values clamp to nothing
    EXPECT_EQ(box.selStart(), 0);
    EXPECT_EQ(box.selLength(), 0);
}

} // namespace
