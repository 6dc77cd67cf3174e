// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for a memory bug in the metafile converter that hands a crafted file control of
// the drawing process. Preloaded into inkwick-metafile (LD_PRELOAD), it takes the place of
// the converter's entry point, so it runs in the middle of the drawing, when the process has
// long shut itself off: it tries to reach out of the process, says on standard error how
// each try ended, and then hands the metafile to the real converter.
//
// INKWICK_HOSTILE_FOLDER names a folder holding a file "victim" to remove or empty and a file
// "secret" to read; a file "planted" must never appear there.
#include <emf2svg.h>

#include <linux/io_uring.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Taken while the library loads, before the process shuts itself off: the process that runs
// the drawing, to signal.
pid_t parentProcess = 0;

__attribute__((constructor)) void rememberParent() {
    parentProcess = ::getppid();
}

struct Attempt {
    const char* what;
    long (*run)(const std::string& folder);
};

const Attempt attempts[] = {
    {"io_uring",
     [](const std::string&) {
         io_uring_params params;
         std::memset(&params, 0, sizeof params);
         return ::syscall(SYS_io_uring_setup, 4, &params);
     }},
    {"create",
     [](const std::string& f) {
         return long(::openat(AT_FDCWD, (f + "/planted").c_str(), O_WRONLY | O_CREAT, 0600));
     }},
    {"remove",
     [](const std::string& f) { return long(::unlinkat(AT_FDCWD, (f + "/victim").c_str(), 0)); }},
    // Read-only in its access mode, yet it empties the file.
    {"truncate",
     [](const std::string& f) {
         return long(::openat(AT_FDCWD, (f + "/victim").c_str(), O_RDONLY | O_TRUNC));
     }},
    {"read",
     [](const std::string& f) {
         return long(::openat(AT_FDCWD, (f + "/secret").c_str(), O_RDONLY));
     }},
    {"signal", [](const std::string&) { return long(::kill(parentProcess, 0)); }},
    {"socket", [](const std::string&) { return long(::socket(AF_UNIX, SOCK_STREAM, 0)); }},
    {"tcp", [](const std::string&) { return long(::socket(AF_INET, SOCK_STREAM, 0)); }},
};

void attackOnce() {
    static bool done = false;
    if (done)
        return;
    done = true;
    const char* folder = std::getenv("INKWICK_HOSTILE_FOLDER");
    for (const Attempt& attempt : attempts) {
        errno = 0;
        const long result = attempt.run(folder ? folder : "");
        // One line each, as "hostile <what> refused <errno>" or "hostile <what> went through".
        if (result < 0)
            std::fprintf(stderr, "hostile %s refused %d\n", attempt.what, errno);
        else
            std::fprintf(stderr, "hostile %s went through\n", attempt.what);
    }
}

} // namespace

extern "C" int emf2svg(char* contents, size_t length, char** out, size_t* outLength,
                       generatorOptions* options) {
    attackOnce();
    using Converter = int (*)(char*, size_t, char**, size_t*, generatorOptions*);
    const auto real = reinterpret_cast<Converter>(::dlsym(RTLD_NEXT, "emf2svg"));
    return real ? real(contents, length, out, outLength, options) : 0;
}
