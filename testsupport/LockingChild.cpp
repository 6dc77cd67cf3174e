// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/LockingChild.h"

#include "core/BlogFolderLock.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace inkwick::test {

// Forks a child that tries the lock, reports the outcome as one byte on the ready pipe, then
// blocks on the go pipe. The constructor waits for that report. release() and kill() both finish
// in reap(), which clears m_pid so that later calls do nothing.
LockingChild::LockingChild(const QString& folder) {
    int ready[2];
    int go[2];
    if (::pipe(ready) != 0)
        return;
    if (::pipe(go) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        BlogFolderLock lock(folder);
        const char state = lock.lock(0) == BlogFolderLock::State::Locked ? 'L' : 'F';
        (void)!::write(ready[1], &state, 1);
        char byte;
        (void)!::read(go[0], &byte, 1);
        lock.unlock();
        ::_exit(0); // no atexit handlers of the test program in the child
    }
    ::close(ready[1]);
    ::close(go[0]);
    m_go = go[1];
    char state = 0;
    // If the child dies before reporting, read gives 0 and m_holding stays false.
    if (m_pid > 0 && ::read(ready[0], &state, 1) == 1)
        m_holding = state == 'L';
    ::close(ready[0]);
}

LockingChild::~LockingChild() {
    if (m_pid > 0)
        kill();
    if (m_go >= 0)
        ::close(m_go);
}

void LockingChild::release() {
    if (m_pid <= 0)
        return;
    const char byte = 'g';
    (void)!::write(m_go, &byte, 1);
    reap();
}

void LockingChild::kill() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    reap();
}

void LockingChild::reap() {
    int status = 0;
    // A signal can interrupt the wait, so it is retried; otherwise the child could stay a zombie.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    m_holding = false;
}

} // namespace inkwick::test
