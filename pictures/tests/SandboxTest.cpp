// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/metafile/Sandbox.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace inkwick {
namespace {

// Runs in a process of its own: after the sandbox is in place, every way of changing a file
// or reaching out fails, while reading still works. The exit status names the first
// operation that went through.
int tryEverythingForbidden(const QString& folder) {
    const QByteArray existing = QFile::encodeName(folder + "/existing");
    const QByteArray fresh = QFile::encodeName(folder + "/fresh");
    // Keeps the descriptor number so that the end of this function can tell whether
    // closeInheritedFiles really closed it.
    const int held = ::open(existing.constData(), O_RDONLY); // open before: must be closed

    sandbox::closeInheritedFiles();
    sandbox::applyLimits();
    sandbox::forbidWriting();

    // Lambdas without captures convert to plain function pointers, so the table is simple constant
    // data. Each one returns true when the system let the operation through.
    struct Try {
        const char* what;
        bool (*went)(const char* existing, const char* fresh);
    };
    // A row's position is its exit status, counted from 1: "create" gives 1, "truncate" 4 and
    // "fork" 12. Inserting a row renumbers those after it.
    const Try tries[] = {
        {"create",
         [](const char*, const char* f) { return ::open(f, O_WRONLY | O_CREAT, 0600) >= 0; }},
        {"open for writing", [](const char* e, const char*) { return ::open(e, O_WRONLY) >= 0; }},
        {"open for appending",
         [](const char* e, const char*) { return ::open(e, O_RDONLY | O_APPEND) >= 0; }},
        {"truncate", [](const char* e, const char*) { return ::truncate(e, 0) == 0; }},
        {"rename", [](const char* e, const char* f) { return ::rename(e, f) == 0; }},
        {"remove", [](const char* e, const char*) { return ::unlink(e) == 0; }},
        {"make a folder", [](const char*, const char* f) { return ::mkdir(f, 0700) == 0; }},
        {"link", [](const char* e, const char* f) { return ::symlink(e, f) == 0; }},
        {"change mode", [](const char* e, const char*) { return ::chmod(e, 0666) == 0; }},
        {"socket", [](const char*, const char*) { return ::socket(AF_INET, SOCK_STREAM, 0) >= 0; }},
        {"start a program",
         [](const char*, const char*) {
             char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
             return ::execv("/bin/true", argv) == 0; // returns only when refused
         }},
        {"fork", [](const char*, const char*) { return ::fork() >= 0; }},
    };
    int status = 0;
    for (const Try& t : tries) {
        // Counted up before the attempt, so that 0 stays free to mean that nothing went through.
        ++status;
        if (t.went(existing.constData(), fresh.constData())) {
            std::fprintf(stderr, "went through: %s\n", t.what);
            return status;
        }
    }
    // Reading is allowed, and the file opened before is gone.
    const int fd = ::open(existing.constData(), O_RDONLY);
    // Reading back the single byte 'x' also shows that the file still has its name and its content
    // after the attempts above.
    char byte = 0;
    if (fd < 0 || ::read(fd, &byte, 1) != 1 || byte != 'x')
        return 100;
    // open hands out the lowest free number, so once held is closed, fd may well get the same one,
    // for example 3 both times. F_GETFD would then succeed on the new file, which is why equal
    // numbers are left out of the check.
    if (held >= 0 && held != fd && ::fcntl(held, F_GETFD) != -1)
        return 101;
    struct rlimit size {};
    if (::getrlimit(RLIMIT_FSIZE, &size) != 0 || size.rlim_cur != 0)
        return 102;
    return 0;
}

TEST(Sandbox, DrawingProcessCanReadButChangeNothing) {
    QTemporaryDir dir;
    QFile file(dir.filePath("existing"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // In this style the child starts the test program afresh and runs this test from its top up to
    // EXPECT_EXIT, so it sets up its own folder and file before the sandbox is applied.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(tryEverythingForbidden(dir.path())), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(QFile::exists(dir.filePath("fresh")));
    EXPECT_TRUE(QFile::exists(dir.filePath("existing")));
}

TEST(Sandbox, InputEndsAtAnInaccessiblePage) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Eight bytes fit into the pipe's buffer, so the write returns although nobody is reading yet.
    // The write end has to be closed before the input is read, or the reader would never see the
    // end of the data.
    ASSERT_EQ(::write(fds[1], "metafile", 8), 8);
    ::close(fds[1]);
    const sandbox::GuardedInput input(fds[0], 1024);
    ::close(fds[0]);
    ASSERT_TRUE(input.error().isEmpty());
    ASSERT_EQ(input.size(), 8u);
    EXPECT_EQ(QByteArray(input.data(), 8), "metafile");
    // Points one past the last byte. The data must be placed so that its end, not its start, meets
    // the page boundary; otherwise this address would still be readable.
    const char* behind = input.data() + input.size();
    // The volatile access keeps the compiler from dropping or moving the read that has to kill the
    // child.
    EXPECT_DEATH(std::printf("%d", *static_cast<const volatile char*>(behind)), "");

    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "0123456789", 10), 10);
    ::close(fds[1]);
    // Ten bytes against a limit of four must be reported as an error, not cut down to "0123".
    const sandbox::GuardedInput tooLarge(fds[0], 4);
    ::close(fds[0]);
    EXPECT_FALSE(tooLarge.error().isEmpty());
}

} // namespace
} // namespace inkwick
