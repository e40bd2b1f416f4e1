// vantro-play-session: the process that waits for a game. Vantro's process starter runs it as
// the parent of the emulator, made a child subreaper, so that every process the emulator starts
// comes back to it when its own parent ends. It waits until none is left, then writes the session
// to the play history itself: the session counts whether Vantro still runs or not.
//
// Descriptor 3 (host::GameStartReportFd) is the emulator's start report: end of file once it
// runs; any byte when it could not be started, which is no session at all.

#include "history/play_session_waiter.h"
#include "host/file_names.h"
#include "host/native_file_system.h"
#include "host/native_processes.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstdio>

#include <ctime>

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

// Waits until this process has no child left: the emulator and everything it started.
void waitForAll() {
    for (;;) {
        if (::waitpid(-1, nullptr, 0) < 0 && errno != EINTR)
            return; // ECHILD: none left
    }
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    const qint64 before = msSinceFork().value_or(0);
    const QDateTime started = QDateTime::currentDateTimeUtc().addMSecs(-before);
    QStringList arguments;
    for (int n = 1; n < argc; ++n)
        arguments << vantro::host::DecodeFileName(argv[n]); // as the starter encoded them
    const std::optional<vantro::WaiterOrders> orders = vantro::ParseWaiterOrders(arguments);
    if (!orders) {
        std::fprintf(stderr, "vantro-play-session: not a command line of Vantro's\n");
        waitForAll();
        return 2;
    }
    if (!gameStarted()) {
        waitForAll();
        return 0;
    }
    // The ROM is read while the game runs, so that hashing costs the session nothing.
    vantro::host::NativeFileSystem files;
    const QString key = vantro::PlayKeyOf(*orders, files);
    waitForAll();
    const vantro::PlaySession session{key, orders->romPath, started,
                                      (before + clock.elapsed()) / 1000};
    const bool written = vantro::RecordSession(
        *orders, session,
        [](const QString& text) {
            std::fprintf(stderr, "vantro: %s\n", text.toLocal8Bit().constData());
        },
        [](int seconds) { ::sleep(unsigned(seconds)); });
    return written ? 0 : 1;
}
