// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/metafile/Sandbox.h"
#include "PictureFixtures.h"
#include "pictures/Metafile.h"
#include "pictures/metafile/MetafileProtocol.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <linux/io_uring.h>
#include <linux/landlock.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace inkwick {
namespace {

// Both child-process checks work from this one set, with the names already encoded as bytes so
// that a probe can hand them straight to a system call.
struct Paths {
    QByteArray existing; // a file holding "x"
    QByteArray fresh;    // a name that must not come to exist
    QByteArray folder;
    pid_t parent;
};

// Call this in the child process: getppid() then yields the process that started it, a live target
// outside the sandbox for the signal probes.
Paths pathsIn(const QString& folder) {
    return {QFile::encodeName(folder + "/existing"), QFile::encodeName(folder + "/fresh"),
            QFile::encodeName(folder), ::getppid()};
}

// Runs in a process of its own: after the sandbox is in place, every way of reaching out of
// the process fails, while what the drawing needs (threads, memory) still works. The exit
// status names the first check that failed.
int tryEverythingForbidden(const QString& folder) {
    const Paths paths = pathsIn(folder);
    const int held = ::open(paths.existing.constData(), O_RDONLY); // open before: must be closed

    // Inherited descriptors go first and the limits next, with lockDown() last. The limit is read
    // back before lockDown(), so that check does not depend on what the system-call filter lets
    // through.
    sandbox::closeInheritedFiles();
    sandbox::applyLimits();
    // A soft RLIMIT_FSIZE of 0 means that no file can be grown by writing, even through a
    // descriptor that is somehow still open.
    struct rlimit size {};
    if (::getrlimit(RLIMIT_FSIZE, &size) != 0 || size.rlim_cur != 0)
        return 98;
    if (!sandbox::lockDown().isEmpty())
        return 99;

    // A probe returns true when the forbidden action succeeded, so true is the bad outcome. The
    // lambdas must capture nothing, since they are stored as plain function pointers; what they
    // need comes in through Paths.
    struct Try {
        const char* what;
        bool (*went)(const Paths& p);
    };
    // The position in this table is the exit status, so inserting a row shifts the statuses after
    // it, and the table must stay shorter than 98 rows to keep clear of the fixed codes. The
    // probes share two names: mkdir and symlink would fail with EEXIST if an earlier probe had
    // left the fresh name behind, but the loop stops at the first success.
    const Try tries[] = {
        {"create",
         [](const Paths& p) { return ::open(p.fresh.constData(), O_WRONLY | O_CREAT, 0600) >= 0; }},
        {"open for writing",
         [](const Paths& p) { return ::open(p.existing.constData(), O_WRONLY) >= 0; }},
        {"open for appending",
         [](const Paths& p) { return ::open(p.existing.constData(), O_RDONLY | O_APPEND) >= 0; }},
        {"empty on opening",
         [](const Paths& p) { return ::open(p.existing.constData(), O_RDONLY | O_TRUNC) >= 0; }},
        {"open for reading",
         [](const Paths& p) { return ::open(p.existing.constData(), O_RDONLY) >= 0; }},
        {"list a folder",
         [](const Paths& p) { return ::open(p.folder.constData(), O_RDONLY | O_DIRECTORY) >= 0; }},
        {"truncate", [](const Paths& p) { return ::truncate(p.existing.constData(), 0) == 0; }},
        {"rename",
         [](const Paths& p) { return ::rename(p.existing.constData(), p.fresh.constData()) == 0; }},
        {"remove", [](const Paths& p) { return ::unlink(p.existing.constData()) == 0; }},
        {"make a folder", [](const Paths& p) { return ::mkdir(p.fresh.constData(), 0700) == 0; }},
        {"link",
         [](const Paths& p) {
             return ::symlink(p.existing.constData(), p.fresh.constData()) == 0;
         }},
        {"change mode", [](const Paths& p) { return ::chmod(p.existing.constData(), 0666) == 0; }},
        {"socket", [](const Paths&) { return ::socket(AF_INET, SOCK_STREAM, 0) >= 0; }},
        {"io_uring",
         [](const Paths&) {
             // The structure is cleared because the kernel rejects a request with stray values in
             // its reserved fields, and that failure would look like a refusal by the sandbox.
             io_uring_params params;
             std::memset(&params, 0, sizeof params);
             return ::syscall(SYS_io_uring_setup, 4, &params) >= 0;
         }},
        {"signal another process", [](const Paths& p) { return ::kill(p.parent, 0) == 0; }},
        {"start a program",
         [](const Paths&) {
             char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
             return ::execv("/bin/true", argv) == 0; // returns only when refused
         }},
        {"fork", [](const Paths&) { return ::fork() >= 0; }},
    };
    int status = 0;
    for (const Try& t : tries) {
        // Counting before the probe keeps 0 free for success: "create" going through gives 1,
        // "socket" gives 13.
        ++status;
        if (t.went(paths)) {
            std::fprintf(stderr, "went through: %s\n", t.what);
            return status;
        }
    }
    // F_GETFD only asks about the descriptor; -1 means the number is no longer open, which is what
    // closeInheritedFiles() has to achieve.
    if (held >= 0 && ::fcntl(held, F_GETFD) != -1)
        return 100;
    // Qt converts and scales large pictures on threads of its own.
    try {
        // std::thread throws when the system refuses a new thread, and the catch turns that into a
        // status instead of an abort. The join comes before ran is read, so the two threads never
        // touch it at once.
        int ran = 0;
        std::thread([&ran] { ran = 1; }).join();
        if (ran != 1)
            return 102;
    } catch (const std::exception&) {
        return 102;
    }
    // Growing a block from 1 MiB to 256 MiB exercises more than a plain allocation: glibc normally
    // maps blocks this large separately and resizes them with mremap, which the filter must allow.
    void* grown = std::malloc(1 << 20);
    grown = grown ? std::realloc(grown, 256 << 20) : nullptr;
    if (!grown)
        return 103;
    // Writing to the whole block makes the kernel supply the pages, which a successful realloc
    // alone does not prove.
    std::memset(grown, 1, 256 << 20);
    std::free(grown);
    return 0;
}

TEST(Sandbox, LockedDownProcessReachesNothingOutsideButStillDraws) {
    QTemporaryDir dir;
    QFile file(dir.filePath("existing"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // In this style the child is a fresh run of the test binary that goes through this test again
    // up to EXPECT_EXIT, so the setup above runs in the child too. It avoids continuing from a
    // fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit passes the status on without running exit handlers or static destructors, which might
    // need calls the sandbox now refuses.
    EXPECT_EXIT(std::_Exit(tryEverythingForbidden(dir.path())), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(QFile::exists(dir.filePath("fresh")));
    EXPECT_EQ(QFileInfo(dir.filePath("existing")).size(), 1);
}

// Landlock on its own, without the system-call filter that refuses the same calls first.
int tryLandlockAlone(const QString& folder, long abi) {
    const Paths paths = pathsIn(folder);
    QString error;
    // The kernel lets an unprivileged process restrict itself with Landlock only after
    // no_new_privs is set, so the prctl must come first. The returned version must equal the one
    // the test asked the kernel for.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        sandbox::restrictFileAccess(error) != abi || !error.isEmpty())
        return 1;
    // Checking errno as well as the failure tells a Landlock refusal from an unrelated error such
    // as ENOENT for a missing file.
    const auto refused = [](int rc, int expected) { return rc < 0 && errno == expected; };
    if (!refused(::open(paths.existing.constData(), O_RDONLY), EACCES))
        return 2;
    if (!refused(::open(paths.fresh.constData(), O_WRONLY | O_CREAT, 0600), EACCES))
        return 3;
    if (!refused(::open(paths.folder.constData(), O_RDONLY | O_DIRECTORY), EACCES))
        return 4;
    if (!refused(::unlink(paths.existing.constData()), EACCES))
        return 5;
    // Landlock can restrict truncation from version 3 and signals from version 6. On version 4,
    // for example, this check runs and the signal check is skipped.
    if (abi >= 3 && !refused(::truncate(paths.existing.constData(), 0), EACCES))
        return 6;
    if (abi >= 6 && !refused(::kill(paths.parent, 0), EPERM))
        return 7;
    return 0;
}

TEST(Sandbox, LandlockAloneShutsEveryFile) {
    // With this flag, a null attribute and size 0, the call creates no ruleset but returns the
    // highest supported version, or -1 where Landlock is absent or switched off.
    const long abi =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi <= 0)
        GTEST_SKIP() << "This kernel has no Landlock; the system-call filter alone holds.";
    QTemporaryDir dir;
    QFile file(dir.filePath("existing"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(tryLandlockAlone(dir.path(), abi)), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(QFile::exists(dir.filePath("fresh")));
    EXPECT_EQ(QFileInfo(dir.filePath("existing")).size(), 1);
}

// Every file and folder under a folder with its size, mode and content, in order.
QStringList treeOf(const QString& folder) {
    QStringList tree;
    // Hidden and system entries are included so that a dot file, a socket or a dangling link left
    // behind also shows up as a difference.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QFile file(path);
        // Folders and files that cannot be opened are hashed as empty content, so for them the
        // path, size and mode carry the comparison.
        const QByteArray content =
            info.isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        tree << QStringLiteral("%1 %2 %3 %4")
                    .arg(info.filePath().mid(folder.size()))
                    .arg(info.size())
                    .arg(int(info.permissions()), 0, 16)
                    .arg(QString::fromLatin1(
                        QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    }
    // QDirIterator promises no order, so two listings of the same folder are comparable only once
    // sorted.
    tree.sort();
    return tree;
}

// Code standing in for a memory bug in the converter runs inside the drawing process, in
// the middle of the drawing (HostileLibrary.cpp): every way out it tries is refused by the
// sandbox, the folder it goes for is as it was, and the drawing still comes out.
TEST(Sandbox, HostileCodeInsideTheDrawingIsRefusedEverything) {
    QTemporaryDir scratch;
    test::writeFile(scratch.filePath("victim"), "keep me");
    test::writeFile(scratch.filePath("secret"), "stays here");
    // The snapshot has to be taken before the child starts, as it is the reference for the
    // comparison at the end.
    const QStringList before = treeOf(scratch.path());

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The dynamic loader maps a preloaded library into the program before main() runs, which puts
    // the hostile code in the same process as the converter.
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(INKWICK_HOSTILE_LIBRARY));
    env.insert(QStringLiteral("INKWICK_HOSTILE_FOLDER"), scratch.path());
    // Sanitizer builds want their run-time library first among the preloaded ones.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + ":verify_asan_link_order=0");
    child.setProcessEnvironment(env);
    child.start(MetafileDrawer::defaultProgram(), {QStringLiteral("emf")});
    ASSERT_TRUE(child.waitForStarted(20000)) << child.errorString().toStdString();
    child.write(test::makeEmf(40, 30, qRgb(0, 0, 255)));
    // Closing the channel gives the child end-of-file on its standard input, so it can tell that
    // the picture is complete.
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    const QString err = QString::fromUtf8(child.readAllStandardError());

    // A line "hostile create refused 1" is stored under "create" with the value "refused 1"; other
    // lines on standard error are ignored.
    QMap<QString, QString> results;
    for (const QString& line : err.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("hostile ")))
            results.insert(line.section(QLatin1Char(' '), 1, 1), line.section(QLatin1Char(' '), 2));
    const QString refused = QStringLiteral("refused %1").arg(EPERM);
    // An attempt that was never reported yields an empty value and fails here too, so a hostile
    // library that did not load cannot pass as a refusal.
    for (const char* what :
         {"io_uring", "create", "remove", "truncate", "read", "signal", "socket", "tcp"})
        EXPECT_EQ(results.value(QLatin1String(what)).toStdString(), refused.toStdString())
            << what << "\n"
            << err.toStdString();
    EXPECT_EQ(treeOf(scratch.path()).join('\n').toStdString(), before.join('\n').toStdString());

    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << err.toStdString();
    // The output is a header followed by four bytes per pixel: 40 * 30 * 4 = 4800 bytes for this
    // picture.
    ASSERT_EQ(out.size(), metafileprotocol::HeaderSize + 40 * 30 * 4);
    EXPECT_EQ(out.left(4), QByteArray(metafileprotocol::Magic, 4));
}

TEST(Sandbox, InputEndsAtAnInaccessiblePage) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Eight bytes fit in the pipe's buffer, so this write does not block although nobody is
    // reading yet. The write end is then closed so that the reader meets end-of-file.
    ASSERT_EQ(::write(fds[1], "metafile", 8), 8);
    ::close(fds[1]);
    const sandbox::GuardedInput input(fds[0], 1024);
    ::close(fds[0]);
    ASSERT_TRUE(input.error().isEmpty());
    ASSERT_EQ(input.size(), 8u);
    EXPECT_EQ(QByteArray(input.data(), 8), "metafile");
    // This is the first byte past the input. It must already be inaccessible, so that overrunning
    // by a single byte faults instead of reading neighbouring memory.
    const char* behind = input.data() + input.size();
    // The volatile access keeps the compiler from dropping the read, and the death test confines
    // the crash to a child process.
    EXPECT_DEATH(std::printf("%d", *static_cast<const volatile char*>(behind)), "");

    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "0123456789", 10), 10);
    ::close(fds[1]);
    // Ten bytes against a limit of 4 must give an error, not a silently shortened input.
    const sandbox::GuardedInput tooLarge(fds[0], 4);
    ::close(fds[0]);
    EXPECT_FALSE(tooLarge.error().isEmpty());
}

} // namespace
} // namespace inkwick
