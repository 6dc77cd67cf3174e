// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QuitSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace inkwick {

namespace {

// The socket pair the handler writes to. A signal handler can reach nothing else, so this
// one descriptor pair is process-wide; only one QuitSignals exists at a time.
int quitSockets[2] = {-1, -1};

extern "C" void onQuitSignal(int signalNumber) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // write() may change errno, and the interrupted code may be about to read its own value, so it
    // is put back afterwards.
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = ::write(quitSockets[0], &byte, 1);
    errno = saved;
}

constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    // A pair that is already open or cannot be made leaves m_notifier null: isActive() is then
    // false and signal handling stays as it was.
    if (quitSockets[0] >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, quitSockets) != 0)
        return;
    ::fcntl(quitSockets[0], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(quitSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where the system allows it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : handledSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    if (!m_notifier)
        return;
    // The default handling returns before the sockets close; otherwise a late signal could write
    // to a closed or reused descriptor.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : handledSignals)
        ::sigaction(signalNumber, &action, nullptr);
    delete m_notifier;
    ::close(quitSockets[0]);
    ::close(quitSockets[1]);
    quitSockets[0] = quitSockets[1] = -1;
}

void QuitSignals::readSignal() {
    unsigned char byte = 0;
    // One byte is one signal, so SIGTERM arrives as 15. Bytes still waiting make the notifier fire
    // again.
    if (::read(quitSockets[1], &byte, 1) == 1)
        Q_EMIT quitRequested(byte);
}

} // namespace inkwick
