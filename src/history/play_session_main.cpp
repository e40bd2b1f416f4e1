// vantro-play-session: the process that waits for a game. Vantro's process starter runs it as
// the parent of the emulator, made a child subreaper, so that every process the emulator starts
// comes back to it when its own parent ends. It writes the session's start to the play history
// at once, notes the time played about every minute while the game runs, and writes the rest
// when none of the game's processes is left: the session counts whether Vantro still runs or
// not, and a waiter killed outright loses at most the time since its last note.
//
// Ended by SIGTERM (as at logout or shutdown), SIGHUP or SIGINT, it ends the game's whole tree
// of processes (SIGTERM, then SIGKILL after 3 seconds) and writes the time played. The game was
// started before this program, with no signal blocked: the signals this program blocks and
// takes in turn are its own.
//
// Descriptor 3 (host::GameStartReportFd) is the emulator's start report: end of file once it
// runs; any byte when it could not be started, which is no session at all.

#include "history/play_session_waiter.h"
#include "host/file_names.h"
#include "host/native_file_system.h"
#include "host/native_processes.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <unordered_map>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// True when the emulator started: its report closed without a byte.
bool gameStarted() {
    char byte = 0;
    ssize_t count;
    do {
        count = ::read(vantro::host::GameStartReportFd, &byte, 1);
    } while (count < 0 && errno == EINTR);
    ::close(vantro::host::GameStartReportFd);
    return count == 0;
}

// How long ago this process was made, in milliseconds: it was forked just before the game, and
// the start of this program comes later, after the libraries are loaded. Linux tells the time
// of the fork in /proc; elsewhere, or when it cannot be read, nothing.
std::optional<qint64> msSinceFork() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The fields after the command's name, which is in parentheses and may hold anything;
    // the start time is the 22nd field of all, in clock ticks since the boot.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    constexpr int StartTimeAfterName = 22 - 3;
    bool ok = false;
    const qint64 ticks =
        fields.size() > StartTimeAfterName ? fields.at(StartTimeAfterName).toLongLong(&ok) : 0;
    timespec now{};
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return std::nullopt;
    const qint64 sinceFork =
        qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000 - ticks * 1000 / ticksPerSecond;
    return sinceFork >= 0 && sinceFork < 60'000 ? std::optional<qint64>(sinceFork) : std::nullopt;
}

// How long the game's processes have to end after SIGTERM before they are killed.
constexpr qint64 GraceMs = 3000;

// The signals that end the waiter early.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Reaps every child that has ended. True when none is left: the game and everything it
// started are over.
bool reapEnded() {
    for (;;) {
        const pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
        if (pid > 0)
            continue;
        if (pid == 0)
            return false;
        if (errno != EINTR)
            return true; // ECHILD
    }
}

// Waits at most `ms` for one of `wanted`, which are blocked; gives it, or 0 when none came.
int awaitSignal(const sigset_t& wanted, qint64 ms) {
    const timespec wait{time_t(ms / 1000), long(ms % 1000) * 1'000'000};
    const int got = ::sigtimedwait(&wanted, nullptr, &wait);
    return got > 0 ? got : 0;
}

// The processes below this one, as /proc tells their parents: the game and everything it
// started (orphans come back to this process, a child subreaper).
std::vector<pid_t> descendants() {
    std::unordered_multimap<pid_t, pid_t> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isProcess = false;
        const pid_t pid = pid_t(entry.toInt(&isProcess));
        if (!isProcess)
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        // "pid (name) state ppid ...": the name is in parentheses and may hold anything.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.emplace(pid_t(fields.at(1).toInt()), pid);
    }
    std::vector<pid_t> found{::getpid()};
    for (std::size_t at = 0; at < found.size(); ++at) {
        const auto [first, last] = children.equal_range(found[at]);
        for (auto each = first; each != last; ++each)
            found.push_back(each->second);
    }
    found.erase(found.begin());
    return found;
}

void signalDescendants(int signal) {
    for (const pid_t pid : descendants())
        ::kill(pid, signal);
}

// Ends the game's whole tree: SIGTERM to every process of it, then SIGKILL to whatever is left
// after GraceMs (again until none is left, as killed parents leave their children to this
// process). Returns once every child is reaped, or after a last minute of trying.
void endGame() {
    sigset_t childEnded;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);
    signalDescendants(SIGTERM);
    const QDeadlineTimer grace(GraceMs);
    while (!reapEnded()) {
        if (grace.hasExpired()) {
            const QDeadlineTimer lastTry(60'000);
            while (!reapEnded() && !lastTry.hasExpired()) {
                signalDescendants(SIGKILL);
                awaitSignal(childEnded, 100);
            }
            return;
        }
        awaitSignal(childEnded, qMax<qint64>(1, grace.remainingTime()));
    }
}

// Waits until this process has no child left (true), or one of EndingSignals comes (false).
// Calls `note` every `noteMs` meanwhile. `awaited` holds SIGCHLD and EndingSignals, blocked.
bool waitForGame(const sigset_t& awaited, qint64 noteMs, const std::function<void()>& note) {
    QElapsedTimer sinceNote;
    sinceNote.start();
    for (;;) {
        if (reapEnded())
            return true;
        const int got = awaitSignal(awaited, qMax<qint64>(1, noteMs - sinceNote.elapsed()));
        for (const int ending : EndingSignals) {
            if (got == ending)
                return false;
        }
        if (sinceNote.elapsed() >= noteMs) {
            note();
            sinceNote.restart();
        }
    }
}

// Waits for the game, or ends it when this process is told to end.
void waitOrEndGame(const sigset_t& awaited, qint64 noteMs, const std::function<void()>& note) {
    if (!waitForGame(awaited, noteMs, note))
        endGame();
}

} // namespace

int main(int argc, char** argv) {
    // Taken in turn by sigtimedwait(), never by a handler, from the start: a signal that comes
    // while the ROM is hashed or the history written waits for its turn.
    sigset_t awaited;
    sigemptyset(&awaited);
    sigaddset(&awaited, SIGCHLD);
    for (const int ending : EndingSignals)
        sigaddset(&awaited, ending);
    ::sigprocmask(SIG_BLOCK, &awaited, nullptr);
    QElapsedTimer clock;
    clock.start();
    const qint64 before = msSinceFork().value_or(0);
    const QDateTime started = QDateTime::currentDateTimeUtc().addMSecs(-before);
    const auto played = [&] { return (before + clock.elapsed()) / 1000; };
    QStringList arguments;
    for (int n = 1; n < argc; ++n)
        arguments << vantro::host::DecodeFileName(argv[n]); // as the starter encoded them
    const std::optional<vantro::WaiterOrders> orders = vantro::ParseWaiterOrders(arguments);
    constexpr qint64 Never = qint64(24) * 3600 * 1000;
    if (!orders) {
        std::fprintf(stderr, "vantro-play-session: not a command line of Vantro's\n");
        waitOrEndGame(awaited, Never, [] {});
        return 2;
    }
    if (!gameStarted()) {
        waitOrEndGame(awaited, Never, [] {});
        return 0;
    }
    // The ROM is read while the game runs, so that hashing costs the session nothing.
    vantro::host::NativeFileSystem files;
    const QString key = vantro::PlayKeyOf(*orders, files);
    vantro::SessionInParts session(
        *orders, {key, orders->romPath, started, 0}, [](const QString& text) {
            std::fprintf(stderr, "vantro: %s\n", text.toLocal8Bit().constData());
        });
    session.note(played());
    waitOrEndGame(awaited, qint64(orders->noteSeconds) * 1000, [&] { session.note(played()); });
    const bool written = session.finish(played(), [](int seconds) { ::sleep(unsigned(seconds)); });
    return written ? 0 : 1;
}
