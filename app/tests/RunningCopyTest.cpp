// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RunningCopy.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace inkwick {
namespace {

// What the running copy answers a caller that says `words`; raised: whether it came forward.
QByteArray callWith(RunningCopy& running, const QString& path, const QByteArray& words,
                    bool& raised) {
    QSignalSpy raise(&running, &RunningCopy::raiseRequested);
    QLocalSocket caller;
    caller.connectToServer(path);
    EXPECT_TRUE(QTest::qWaitFor([&] { return caller.state() == QLocalSocket::ConnectedState; }));
    caller.write(words);
    QByteArray reply;
    // The running copy hangs up once it has answered, or once it has ignored the caller.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            reply += caller.readAll();
            return caller.state() == QLocalSocket::UnconnectedState;
        },
        5000));
    reply += caller.readAll();
    raised = raise.size() == 1;
    return reply;
}

// The running copy takes over a socket left by a run that died, comes forward for the one
// word a second start says and for nothing else, and removes its socket when it ends.
TEST(RunningCopyTest, ComesForwardWhenASecondStartCalls) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("inkwick.socket"));
    {
        QFile left(path); // what a run that died leaves
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(RunningCopy::callRunning(path, 500));
    {
        RunningCopy running(path);
        ASSERT_TRUE(running.listen()) << running.error().toStdString();
        // Only this user may call.
        EXPECT_EQ(QFile::permissions(path) &
                      (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                  QFile::Permissions());
        bool raised = false;
        EXPECT_EQ(callWith(running, path, "raise\n", raised), "ok\n");
        EXPECT_TRUE(raised);
        EXPECT_EQ(callWith(running, path, "rm -rf ~\n", raised), "");
        EXPECT_FALSE(raised);
        EXPECT_EQ(callWith(running, path, "raise\n", raised), "ok\n");
        EXPECT_TRUE(raised);
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(RunningCopy::callRunning(path, 500));
}

TEST(RunningCopyTest, ListeningWhereNoSocketCanBeMadeSaysWhy) {
    RunningCopy running(QStringLiteral("/nonexistent-folder/inkwick.socket"));
    EXPECT_FALSE(running.listen());
    EXPECT_TRUE(
        running.error().startsWith(QStringLiteral("'/nonexistent-folder/inkwick.socket': ")))
        << running.error().toStdString();
}

} // namespace
} // namespace inkwick
