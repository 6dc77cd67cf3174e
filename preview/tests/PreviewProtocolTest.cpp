// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/PreviewProtocol.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace inkwick::test {
namespace {

// Messages come out whole however the pipe cuts the bytes, and a broken line costs only
// itself.
TEST(PreviewProtocolTest, TakesWholeLinesOnly) {
    const QByteArray two =
        PreviewProtocol::encode(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("page")},
                                            {QStringLiteral("url"), QStringLiteral("a\nb")}}) +
        "not json\n" +
        PreviewProtocol::encode(QJsonObject{{QStringLiteral("event"), QStringLiteral("x")}});
    EXPECT_EQ(two.count('\n'), 3); // a line break inside a text is escaped

    for (qsizetype cut = 0; cut <= two.size(); ++cut) {
        QByteArray buffer = two.left(cut);
        QList<QJsonObject> got;
        while (auto m = PreviewProtocol::takeMessage(buffer))
            got.append(*m);
        buffer += two.mid(cut);
        while (auto m = PreviewProtocol::takeMessage(buffer))
            got.append(*m);
        ASSERT_EQ(got.size(), 3) << "cut at " << cut;
        EXPECT_EQ(got[0].value(QStringLiteral("url")).toString(), QStringLiteral("a\nb"));
        EXPECT_TRUE(got[1].isEmpty());
        EXPECT_EQ(got[2].value(QStringLiteral("event")).toString(), QStringLiteral("x"));
        EXPECT_TRUE(buffer.isEmpty());
    }
}

} // namespace
} // namespace inkwick::test
