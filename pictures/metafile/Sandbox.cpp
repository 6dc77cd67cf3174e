// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/metafile/Sandbox.h"

#include <QDir>

#include <linux/landlock.h>
#include <seccomp.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// AddressSanitizer builds, which here always come with UndefinedBehaviorSanitizer.
#if defined(__SANITIZE_ADDRESS__)
#define INKWICK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INKWICK_ASAN 1
#endif
#endif

namespace inkwick::sandbox {

namespace {

// Setting the hard limit too means that a process without privileges cannot raise it again. The
// result is dropped: a limit that cannot be set does not stop the drawing.
void limit(int resource, rlim_t soft, rlim_t hard) {
    const struct rlimit value = {soft, hard};
    (void)::setrlimit(resource, &value);
}

} // namespace

// Has to run before applyLimits, as main does: the fallback asks sysconf for the highest
// descriptor, and that answer follows RLIMIT_NOFILE, so it would stop at 64 once the limit is set.
void closeInheritedFiles() {
    if (::close_range(3, ~0U, 0) == 0)
        return;
    // Kernels before 5.9.
    const long max = ::sysconf(_SC_OPEN_MAX);
    // An unknown (-1) or very high maximum is replaced by 65536 to keep the loop short; with 1024
    // it closes 3 to 1023. Closing a number that is not open just fails.
    for (long fd = 3; fd < (max > 0 && max < 65536 ? max : 65536); ++fd)
        (void)::close(int(fd));
}

void applyLimits() {
#ifndef INKWICK_ASAN
    // AddressSanitizer reserves terabytes of address space for itself and cannot start
    // under this limit; its own builds go without it.
    limit(RLIMIT_AS, rlim_t(2) << 30, rlim_t(2) << 30);
#endif
    // At 10 seconds of processor time the kernel sends SIGXCPU, at 11 SIGKILL. Time spent waiting
    // does not count, so a process that sleeps is not ended by this.
    limit(RLIMIT_CPU, 10, 11);
    limit(RLIMIT_NOFILE, 64, 64);
    // The limit of 0 applies to regular files, not to pipes, so the drawing can still go out
    // through a pipe on standard output.
    limit(RLIMIT_FSIZE, 0, 0);
    limit(RLIMIT_CORE, 0, 0);
    // A write into a file fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// Conditions on one argument of a system call.
scmp_arg_cmp is(unsigned arg, scmp_datum_t value) {
    return {arg, SCMP_CMP_EQ, value, 0};
}

scmp_arg_cmp hasNone(unsigned arg, scmp_datum_t bits) {
    return {arg, SCMP_CMP_MASKED_EQ, bits, 0};
}

scmp_arg_cmp hasAll(unsigned arg, scmp_datum_t bits) {
    return {arg, SCMP_CMP_MASKED_EQ, bits, bits};
}

// A call the filter lets through, when the condition holds (an `op` of 0 is none).
struct Allowed {
    int call;
    scmp_arg_cmp when = {};
};

QString systemError(const char* what, int error) {
    return QStringLiteral("The drawing process could not shut itself off (%1: %2).")
        .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)));
}

// Landlock rights newer than the system's headers; the kernel says which it knows.
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif
#ifndef LANDLOCK_ACCESS_FS_IOCTL_DEV
#define LANDLOCK_ACCESS_FS_IOCTL_DEV (1ULL << 15)
#endif
#ifndef LANDLOCK_ACCESS_NET_BIND_TCP
#define LANDLOCK_ACCESS_NET_BIND_TCP (1ULL << 0)
#define LANDLOCK_ACCESS_NET_CONNECT_TCP (1ULL << 1)
#endif
#ifndef LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET
#define LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET (1ULL << 0)
#define LANDLOCK_SCOPE_SIGNAL (1ULL << 1)
#endif

// struct landlock_ruleset_attr as the newest kernels have it; an older kernel reads the part
// it knows and takes the rest, which must then be zero.
struct LandlockRuleset {
    __u64 handledAccessFs = 0;
    __u64 handledAccessNet = 0;
    __u64 scoped = 0;
};

// The calls this process makes from the moment it reads the metafile to its end: those
// measured with strace over the fuzz corpora of the metafile readers and over metafiles with
// text in many fonts and large pictures, and those of the C library's own paths that the
// measurement did not take (abort(), growing a large block, a signal handler's return, the
// clock where the vDSO does not answer). Every other call fails with EPERM.
QString filterSystemCalls() {
    const scmp_datum_t self = scmp_datum_t(::getpid());
    std::vector<Allowed> allowed = {
        // The metafile comes in on standard input, the picture goes out on standard output,
        // messages go to standard error.
        {SCMP_SYS(read), is(0, STDIN_FILENO)},
        {SCMP_SYS(write), is(0, STDOUT_FILENO)},
        {SCMP_SYS(write), is(0, STDERR_FILENO)},
        {SCMP_SYS(writev), is(0, STDERR_FILENO)}, // the C library's last words before abort()
        {SCMP_SYS(close)},
        // Memory, never executable: nothing written can become code.
        {SCMP_SYS(brk)},
        {SCMP_SYS(mmap), hasNone(2, PROT_EXEC)},
        {SCMP_SYS(mprotect), hasNone(2, PROT_EXEC)},
        {SCMP_SYS(munmap)},
        {SCMP_SYS(mremap)},
        {SCMP_SYS(madvise), is(2, MADV_DONTNEED)},
        // Threads of this process, which Qt starts to convert and scale large pictures; each
        // gets a counter its event loop is woken with, and a name.
        {SCMP_SYS(clone), hasAll(0, CLONE_THREAD)},
        {SCMP_SYS(set_robust_list)},
        {SCMP_SYS(rseq)},
        {SCMP_SYS(eventfd2)},
        {SCMP_SYS(prctl), is(0, PR_SET_NAME)},
        {SCMP_SYS(futex)},
        {SCMP_SYS(sched_yield)},
        {SCMP_SYS(sched_getaffinity)},
        {SCMP_SYS(gettid)},
        {SCMP_SYS(exit)},
        // Signals within this process only (abort() sends itself SIGABRT), and its end.
        {SCMP_SYS(rt_sigaction)},
        {SCMP_SYS(rt_sigprocmask)},
        {SCMP_SYS(rt_sigreturn)},
        {SCMP_SYS(sigaltstack)},
        {SCMP_SYS(getpid)},
        {SCMP_SYS(tgkill), is(0, self)},
        {SCMP_SYS(exit_group)},
        // The clock, where the vDSO does not answer.
        {SCMP_SYS(clock_gettime)},
    };
#ifdef INKWICK_ASAN
    // The sanitizers check that memory can be read, before they print it, by writing it
    // into a pipe of their own; and they keep their shadow memory out of core dumps and huge
    // pages.
    for (const Allowed& entry : {Allowed{SCMP_SYS(pipe2)}, Allowed{SCMP_SYS(write)},
                                 Allowed{SCMP_SYS(madvise), is(2, MADV_DONTDUMP)},
                                 Allowed{SCMP_SYS(madvise), is(2, MADV_NOHUGEPAGE)}})
        allowed.push_back(entry);
#endif

    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter)
        return systemError("seccomp", ENOMEM);
    // Threads that already run get the filter too.
    int rc = ::seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1);
    for (const Allowed& entry : allowed)
        if (rc == 0)
            rc = ::seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, entry.call,
                                          entry.when.op != 0 ? 1 : 0, &entry.when);
    // Its flags lie in a structure the filter cannot read; the C library then makes threads
    // with clone, whose flags it can.
    if (rc == 0)
        rc = ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    if (rc == 0)
        rc = ::seccomp_load(filter);
    ::seccomp_release(filter);
    return rc == 0 ? QString() : systemError("seccomp", -rc);
}

} // namespace

int restrictFileAccess(QString& error) {
    const long abi =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi <= 0) {
        // Not built in, switched off, or refused by a container's own filter: the system-call
        // filter still keeps files shut.
        if (errno != ENOSYS && errno != EOPNOTSUPP && errno != EPERM)
            error = systemError("Landlock", errno);
        return 0;
    }
    LandlockRuleset ruleset;
    ruleset.handledAccessFs =
        LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
        LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR |
        LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
        LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK |
        LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2)
        ruleset.handledAccessFs |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3)
        ruleset.handledAccessFs |= LANDLOCK_ACCESS_FS_TRUNCATE;
    if (abi >= 4)
        ruleset.handledAccessNet = LANDLOCK_ACCESS_NET_BIND_TCP | LANDLOCK_ACCESS_NET_CONNECT_TCP;
    if (abi >= 5)
        ruleset.handledAccessFs |= LANDLOCK_ACCESS_FS_IOCTL_DEV;
    if (abi >= 6)
        ruleset.scoped = LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET | LANDLOCK_SCOPE_SIGNAL;
    const long fd = ::syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0);
    if (fd < 0) {
        error = systemError("Landlock", errno);
        return 0;
    }
    const long restricted = ::syscall(SYS_landlock_restrict_self, int(fd), 0);
    const int restrictError = errno;
    ::close(int(fd));
    if (restricted != 0) {
        error = systemError("Landlock", restrictError);
        return 0;
    }
    return int(abi);
}

QString lockDown() {
    // Landlock works on the calling thread only.
    const qsizetype threads =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    if (threads > 1)
        return QStringLiteral("The drawing process could not shut itself off (%1 threads run).")
            .arg(threads);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return systemError("no new privileges", errno);
    QString error;
    restrictFileAccess(error);
    return error.isEmpty() ? filterSystemCalls() : error;
}

// Collects the input in a vector first, because its length, and so its place before the guard
// page, is known only at EOF. On failure m_error is set and data() stays null.
GuardedInput::GuardedInput(int fd, qint64 maxBytes) {
    std::vector<char> bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_error = QStringLiteral("The metafile could not be read: %1")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        if (n == 0)
            break;
        // Tested before the chunk is appended, so the vector never holds more than maxBytes; input
        // of exactly maxBytes is accepted.
        if (qint64(bytes.size()) + n > maxBytes) {
            m_error = QStringLiteral("The metafile is larger than %1 MB.").arg(maxBytes >> 20);
            return;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages. With 4096-byte pages, 100 bytes need one data page plus the guard
    // page, 8192 in all, and start at offset 3996 so that the last byte touches the guard. Empty
    // input gets the guard page alone: data() points to it and size() is 0.
    const std::size_t dataPages = (bytes.size() + page - 1) / page * page;
    m_mapSize = dataPages + page;
    m_map = ::mmap(nullptr, m_mapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m_map == MAP_FAILED) {
        // MAP_FAILED is not null, so without this the destructor would try to unmap it.
        m_map = nullptr;
        m_error = QStringLiteral("Not enough memory for the metafile.");
        return;
    }
    // The start is generally not aligned, so readers must not expect aligned numbers in data().
    // The copy has to come before the pages are made read-only.
    char* start = static_cast<char*>(m_map) + dataPages - bytes.size();
    if (!bytes.empty())
        std::memcpy(start, bytes.data(), bytes.size());
    (void)::mprotect(m_map, dataPages, PROT_READ);
    (void)::mprotect(static_cast<char*>(m_map) + dataPages, page, PROT_NONE);
    m_data = start;
    m_size = bytes.size();
}

GuardedInput::~GuardedInput() {
    if (m_map)
        (void)::munmap(m_map, m_mapSize);
}

} // namespace inkwick::sandbox
