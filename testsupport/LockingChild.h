// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <sys/types.h>

namespace inkwick::test {

// Another program on the same blog folder: a child process that takes the folder's lock and
// holds it until told to let go, or until it is killed.
class LockingChild {
public:
    // Returns once the child holds the lock, or has found it taken.
    explicit LockingChild(const QString& folder);
    ~LockingChild();
    LockingChild(const LockingChild&) = delete;
    LockingChild& operator=(const LockingChild&) = delete;

    bool holding() const { return m_holding; }
    pid_t pid() const { return m_pid; }
    // Tells the child to let go and waits for it to end.
    void release();
    // Ends the child at once, as a crash or kill -9 would.
    void kill();

private:
    void reap();

    pid_t m_pid = -1;
    int m_go = -1; // writing end: a byte, or its closing, lets the child go
    bool m_holding = false;
};

} // namespace inkwick::test
