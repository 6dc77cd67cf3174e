// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SaveOnExit.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The child process writes what its handler saw into the file the parent names.
void record(int status) {
    if (std::FILE* f = std::fopen(std::getenv("INKWICK_EXIT_RECORD"), "w")) {
        std::fprintf(f, "saved on exit %d", status);
        std::fclose(f);
    }
}

QByteArray recorded(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("nothing");
}

TEST(SaveOnExitTest, RunsOnExitOnlyWhileItLivesAndOnlyOnItsThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each child runs this test again from its start: it keeps the parent's file.
    QTemporaryDir dir;
    if (!qEnvironmentVariableIsSet("INKWICK_EXIT_RECORD"))
        qputenv("INKWICK_EXIT_RECORD", QFile::encodeName(dir.filePath(QStringLiteral("record"))));
    const QString file = qEnvironmentVariable("INKWICK_EXIT_RECORD");

    // exit() from inside the program, as Qt does when the display connection breaks.
    EXPECT_EXIT(
        {
            inkwick::SaveOnExit save(record);
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(recorded(file), QByteArray("saved on exit 1"));
    QFile::remove(file);

    // Gone before the end (main returned): nothing runs.
    EXPECT_EXIT(
        {
            { inkwick::SaveOnExit save(record); }
            std::exit(2);
        },
        ::testing::ExitedWithCode(2), "");
    EXPECT_EQ(recorded(file), QByteArray("nothing"));

    // exit() on another thread: the window's thread may be in the middle of anything.
    EXPECT_EXIT(
        {
            inkwick::SaveOnExit save(record);
            std::thread([] { std::exit(3); }).join();
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(recorded(file), QByteArray("nothing"));
}

} // namespace
