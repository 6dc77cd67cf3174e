#include "core/PageText.h"

#include <gtest/gtest.h>

using namespace inkwick;

namespace {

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

} // namespace
