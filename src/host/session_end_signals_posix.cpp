// The session-end signals with the POSIX calls: a handler that writes to a pipe. Chosen in
// src/host/CMakeLists.txt.

#include "host/session_end_signals.h"

#include <QPointer>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Set by install() before the handler is, and read by the handler.
int g_readEnd = -1;
int g_writeEnd = -1;
pid_t g_owner = 0;
// The signals the program was started with ignored (as `nohup` ignores SIGHUP); recorded by the
// first install() and read by the fork handler.
sigset_t g_ignoredAtStart;

constexpr std::array<int, 3> CaughtSignals = {SIGTERM, SIGHUP, SIGINT};

} // namespace

extern "C" {

// Only async-signal-safe calls, and errno left as it was.
static void vantroSessionEndSignal(int signalNumber) {
    const int savedErrno = errno;
    if (::getpid() == g_owner) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds a request to close: dropping this one loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    } else {
        // A child forked from this process that has not executed its program yet (the handler
        // is reset by exec): the signal is that child's, which ends as it would without us.
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
    }
    errno = savedErrno;
}

// Runs in the child of every fork() of this process, before the child goes on: a program it
// starts then begins with no blocked signals (the thread that forked may have blocked the
// session-end signals) and with the default actions, but for the signals that were ignored when
// the program started. exec() resets the caught ones by itself, not the ignored ones.
// Only async-signal-safe calls.
static void vantroForkedChild() {
    sigset_t none;
    sigemptyset(&none);
    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN &&
            sigismember(&g_ignoredAtStart, signalNumber) == 0)
            ::signal(signalNumber, SIG_DFL);
    }
}

} // extern "C"

namespace vantro::host {

namespace {

// A thread that only waits for the signals, with them unblocked.
bool startSignalThread() {
    try {
        std::thread([] {
            sigset_t caught;
            sigemptyset(&caught);
            for (const int signalNumber : CaughtSignals)
                sigaddset(&caught, signalNumber);
            ::pthread_sigmask(SIG_UNBLOCK, &caught, nullptr);
            for (;;)
                ::pause();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// Notes the signals ignored now, at the start, and has every later fork() clear what the
// program set for itself (see vantroForkedChild).
bool resetSignalsInForkedChildren() {
    sigemptyset(&g_ignoredAtStart);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            sigaddset(&g_ignoredAtStart, signalNumber);
    }
    return ::pthread_atfork(nullptr, nullptr, vantroForkedChild) == 0;
}

} // namespace

bool SessionEndSignals::install() {
    [[maybe_unused]] static const bool forkHandled = resetSignalsInForkedChildren();
    if (g_writeEnd < 0) {
        // Close-on-exec, so that started programs do not inherit it; non-blocking, so that
        // neither the handler nor the reader can hang on it.
        std::array<int, 2> fds{};
        if (::pipe2(fds.data(), O_NONBLOCK | O_CLOEXEC) != 0)
            return false;
        g_readEnd = fds[0];
        g_writeEnd = fds[1];
    }
    g_owner = ::getpid();
    struct sigaction action {};
    action.sa_handler = vantroSessionEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t caught;
    sigemptyset(&caught);
    for (const int signalNumber : CaughtSignals) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signalNumber, &action, nullptr);
        sigaddset(&caught, signalNumber);
    }
    // The handler runs on a thread of its own. Every other thread, this one and those it starts
    // later (the toolkit's among them), has the signals blocked, so that none of their system
    // calls is interrupted: SA_RESTART does not restart poll(), and the Wayland client library
    // hangs at exit after an interrupted one. Without that thread any thread takes them.
    static const bool threadStarted = startSignalThread();
    if (threadStarted)
        ::pthread_sigmask(SIG_BLOCK, &caught, nullptr);
    return true;
}

SessionEndSignals::SessionEndSignals(QObject* parent) : QObject(parent) {
    if (g_readEnd < 0)
        return;
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionEndSignals::readPipe);
}

void SessionEndSignals::readPipe() {
    // Everything waiting is read before anything is reported: a receiver may run an event loop
    // of its own (a box), in which this notifier fires again.
    std::vector<int> caught;
    std::array<unsigned char, 64> bytes{};
    for (;;) {
        const ssize_t count = ::read(g_readEnd, bytes.data(), bytes.size());
        if (count > 0)
            caught.insert(caught.end(), bytes.begin(), bytes.begin() + count);
        else if (count < 0 && errno == EINTR)
            continue;
        else
            break; // EAGAIN: the pipe is empty
    }
    const QPointer<SessionEndSignals> alive(this);
    for (const int signalNumber : caught) {
        if (alive.isNull())
            return;
        emit received(signalNumber);
    }
}

} // namespace vantro::host
