// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/metafile/Sandbox.h"

#include <seccomp.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Set under either compiler's way of announcing AddressSanitizer; applyLimits then leaves out the
// address space limit.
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

// Builds a filter that allows calls by default and lists the refused ones. Refused calls return an
// error instead of killing the process, so libraries that merely try something can carry on.
void forbidWriting() {
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ALLOW);
    if (!filter)
        return;
    const uint32_t denied = SCMP_ACT_ERRNO(EACCES);
    bool ok = true;
    // Adds one rule, with a condition on an argument when count is 1. Calls whose number could not
    // be resolved are skipped, and -EDOM and -EFAULT are tolerated; another error clears ok, and
    // then the filter is not loaded at all.
    const auto rule = [&](uint32_t action, int call, unsigned count = 0,
                          scmp_arg_cmp condition = {}) {
        if (call == __NR_SCMP_ERROR)
            return;
        const int rc = count ? ::seccomp_rule_add(filter, action, call, 1, condition)
                             : ::seccomp_rule_add(filter, action, call, 0);
        ok = ok && (rc == 0 || rc == -EDOM || rc == -EFAULT);
    };
    // Opening for anything but reading.
    for (const int flag : {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND, __O_TMPFILE}) {
        // Masked comparison: the rule matches when this bit is set, whatever the other flags are.
        // O_RDONLY is 0, so a plain read matches none of them; O_WRONLY and O_RDWR are different
        // bits and need a rule each. The flags are argument 1 of open but argument 2 of openat,
        // after the folder descriptor.
        const scmp_datum_t bit = scmp_datum_t(flag);
        rule(denied, SCMP_SYS(open), 1, SCMP_A1(SCMP_CMP_MASKED_EQ, bit, bit));
        rule(denied, SCMP_SYS(openat), 1, SCMP_A2(SCMP_CMP_MASKED_EQ, bit, bit));
    }
    // Its flags lie in a structure a filter cannot read; the C library falls back to openat.
    rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2));
    for (const int call : {SCMP_SYS(creat),        SCMP_SYS(unlink),
                           SCMP_SYS(unlinkat),     SCMP_SYS(rename),
                           SCMP_SYS(renameat),     SCMP_SYS(renameat2),
                           SCMP_SYS(mkdir),        SCMP_SYS(mkdirat),
                           SCMP_SYS(rmdir),        SCMP_SYS(link),
                           SCMP_SYS(linkat),       SCMP_SYS(symlink),
                           SCMP_SYS(symlinkat),    SCMP_SYS(chmod),
                           SCMP_SYS(fchmod),       SCMP_SYS(fchmodat),
                           SCMP_SYS(chown),        SCMP_SYS(fchown),
                           SCMP_SYS(lchown),       SCMP_SYS(fchownat),
                           SCMP_SYS(truncate),     SCMP_SYS(ftruncate),
                           SCMP_SYS(mknod),        SCMP_SYS(mknodat),
                           SCMP_SYS(utime),        SCMP_SYS(utimes),
                           SCMP_SYS(utimensat),    SCMP_SYS(futimesat),
                           SCMP_SYS(setxattr),     SCMP_SYS(lsetxattr),
                           SCMP_SYS(fsetxattr),    SCMP_SYS(removexattr),
                           SCMP_SYS(lremovexattr), SCMP_SYS(fremovexattr),
                           SCMP_SYS(socket),       SCMP_SYS(memfd_create),
                           SCMP_SYS(mount),        SCMP_SYS(name_to_handle_at)})
        rule(denied, call);
    // No other program, and no process but threads of this one.
    for (const int call : {SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(fork), SCMP_SYS(vfork),
                           SCMP_SYS(ptrace), SCMP_SYS(process_vm_writev)})
        rule(SCMP_ACT_ERRNO(EPERM), call);
    // Matches when the CLONE_THREAD bit is clear, which means a new process; creating a thread
    // sets the bit and passes.
    rule(SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
         SCMP_A0(SCMP_CMP_MASKED_EQ, scmp_datum_t(CLONE_THREAD), 0));
    // Its flags lie in a structure too; threads then come from clone.
    rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
    // Releasing the filter afterwards frees its description in this process; the rules loaded into
    // the kernel stay in force.
    if (ok)
        (void)::seccomp_load(filter);
    ::seccomp_release(filter);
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
