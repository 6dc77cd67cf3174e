// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PageText.h"
#include "core/HtmlAttribute.h"

#include <gtest/gtest.h>

using namespace inkwick;

namespace {

// toPageText leaves ASCII alone, markup and the control character U+007F included, so text that
// already holds tags or references passes through unchanged. U+0080 is the first value to be
// converted. A surrogate pair is joined before it is written: D83D DE00 gives 0x10000 + 0xF400 +
// 0x200 = 0x1F600, which is 128512.
TEST(PageTextTest, EverythingAboveAsciiBecomesADecimalReference) {
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("plain <b>&amp;</b>\r\n\x7F"),
         QStringLiteral("plain <b>&amp;</b>\r\n\x7F")},
        {QStringLiteral("\u0080"), QStringLiteral("&#128;")},
        {QStringLiteral("Caf\u00E9"), QStringLiteral("Caf&#233;")},
        {QStringLiteral("\u2013 \u4E2D"), QStringLiteral("&#8211; &#20013;")},
        // a surrogate pair is one code point
        {QStringLiteral("a\U0001F600b\U0001F44D"), QStringLiteral("a&#128512;b&#128077;")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toPageText(c.in), c.out) << c.in.toStdString();
}

// Forbidden characters vanish without a placeholder, while tab, CR, LF and U+FFFD are kept. In the
// last row the first high half has no partner and goes, but the second must still pair with the
// low half behind it. The literal with \x1F is split because a hex escape would otherwise take in
// the following b as another digit.
TEST(PageTextTest, WhatXmlForbidsIsLeftOut) {
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("a\x0B\x0C\x1B\x01\x1F"
                        "b"),
         QStringLiteral("ab")},
        {QString(QChar(0)) + QStringLiteral("x"), QStringLiteral("x")},
        {QStringLiteral("\t\r\n"), QStringLiteral("\t\r\n")},
        {QStringLiteral("\uFFFE\uFFFF\uFFFD"), QStringLiteral("&#65533;")},
        {QStringLiteral("Caf\u00E9\x0B"), QStringLiteral("Caf&#233;")},
        // half a pair at either end, or on its own, is no character
        {QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"), QStringLiteral("ab")},
        {QStringLiteral("a") + QChar(0xDE00), QStringLiteral("a")},
        {QString(QChar(0xDE00)) + QChar(0xD83D), QString()},
        {QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00), QStringLiteral("&#128512;")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toPageText(c.in), c.out) << c.in.toStdString();
}

// withoutXmlForbidden removes raw characters and complete numeric references alike, but converts
// nothing: é stays é. References are judged by value, so leading zeros and either case of x make
// no difference; 1114112 is 0x110000, one past the last code point. The twenty-digit number does
// not fit in 64 bits and must still count as out of range.
TEST(PageTextTest, WhatXmlForbidsIsTakenOutOfTextMadeBefore) {
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("a\x0B\x1B"
                        "b\t\r\n"),
         QStringLiteral("ab\t\r\n")},
        {QStringLiteral("a&#65534;b&#xFFFF;c&#Xd800;d&#11;e&#0000011;f&#1114112;g"),
         QStringLiteral("abcdefg")},
        // references to characters XML has, and what is no reference, stay
        {QStringLiteral("&#233;&#x1F600;&#9;&amp;&#;&#x;&#12a;&#65534"),
         QStringLiteral("&#233;&#x1F600;&#9;&amp;&#;&#x;&#12a;&#65534")},
        {QStringLiteral("\U0001F600") + QChar(0xD83D) + QStringLiteral("\uFFFE\u00E9"),
         QStringLiteral("\U0001F600\u00E9")},
        {QStringLiteral("&#99999999999999999999;x"), QStringLiteral("x")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withoutXmlForbidden(c.in), c.out) << c.in.toStdString();
}

} // namespace

namespace inkwick::test {
namespace {

// An ampersand stays only where it begins a complete reference, with a name or digits and the
// closing semicolon. Thus "&#12 " becomes "&amp;#12 ", while an existing "&amp;" is not escaped a
// second time.
TEST(HtmlAttributeTest, EscapesQuotesAndBareAmpersandsOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://x.org/?q=caf%C3%A9&lang=de", "https://x.org/?q=caf%C3%A9&amp;lang=de"},
        {"a \"quoted\" b", "a &quot;quoted&quot; b"},
        {"&amp; &eacute; &#233; &#x1F600;", "&amp; &eacute; &#233; &#x1F600;"},
        {"& &; &#; &#x; &#12 &name", "&amp; &amp;; &amp;#; &amp;#x; &amp;#12 &amp;name"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(htmlAttribute(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

} // namespace
} // namespace inkwick::test
