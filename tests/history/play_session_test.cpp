// Counting play sessions through the program that waits for the game (vantro-play-session),
// started by the real process starter, with fake emulators from the fixtures: the session lasts
// until the emulator and everything it started have ended, and is written whether the process
// that started it still runs or not.

#include "history/play_history.h"
#include "history/play_session_waiter.h"
#include "host/file_names.h"
#include "host/native_file_system.h"
#include "host/native_processes.h"
#include "support/memory_file_system.h"
#include "support/posix_host_only.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace vantro {
namespace {

QString fixture(const char* name) {
    return QStringLiteral(VANTRO_FIXTURES "/") + QString::fromUtf8(name);
}

struct CountCase {
    const char* name;
    const char* game;     ///< the fake emulator in the fixtures
    int playSeconds;      ///< what it is told to play
    bool romReadable;     ///< the ROM exists, so its key is its SHA-1
    bool starterKilled;   ///< the process that started the game is killed while it runs
    int plays;            ///< the record expected
    qint64 fewestSeconds; ///< the play time expected, at least
    qint64 mostSeconds;   ///< and at most
    const char* romName = "My Game.nes"; ///< the ROM's file name, in bytes
};

// The whole table is started at once, then each case's history is read when its game is over.
TEST(PlaySessionTest, SessionsLastUntilEveryProcessOfTheGameHasEnded) {
    VANTRO_NEEDS_POSIX_HOST(PlaySessions);
    const std::vector<CountCase> cases = {
        {"plain emulator", "fake_game.sh", 3, true, false, 1, 3, 30},
        {"emulator that hands over and returns at once", "fake_game_handing_over.sh", 3, true,
         false, 1, 3, 30},
        {"emulator that fails within 2 seconds", "fake_game_failing.sh", 0, true, false, 1, 0, 0},
        {"starter killed while the game runs", "fake_game.sh", 3, true, true, 1, 3, 30},
        {"ROM that cannot be read", "fake_game.sh", 3, false, false, 1, 3, 30},
        // The waiter gets the name's exact bytes: it reads the ROM, and a name it cannot read is
        // kept exactly, not turned into one that another name may turn into too.
        {"ROM whose name is not UTF-8", "fake_game.sh", 3, true, false, 1, 3, 30, "Caf\xE9.nes"},
        {"unreadable ROM whose name is not UTF-8", "fake_game.sh", 3, false, false, 1, 3, 30,
         "Caf\xE8.nes"},
    };
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray romBytes("not really a game, but bytes to hash");
    const QString sha1Key =
        PlayKeyOfSha1(QCryptographicHash::hash(romBytes, QCryptographicHash::Sha1));

    struct Started {
        QString folder, database, rom;
    };
    std::vector<Started> started;
    host::NativeFileSystem files; // writes a name's exact bytes
    // The starter blocks signals, as a thread of the window may: the game must start with none.
    sigset_t blocked, before;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigaddset(&blocked, SIGTERM);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
    for (const CountCase& c : cases) {
        const QString folder = temp.path() + u'/' + QString::number(started.size());
        ASSERT_TRUE(QDir().mkpath(folder));
        const Started s{folder, folder + QStringLiteral("/data/history.sqlite"),
                        folder + u'/' + host::DecodeFileName(c.romName)};
        if (c.romReadable)
            files.writeFile(s.rom, romBytes);
        host::NativeProcesses processes;
        processes.setPlayRecording({QStringLiteral(VANTRO_PLAY_SESSION_WAITER),
                                    s.database,
                                    [] { return QStringLiteral("*.nes"); },
                                    {},
                                    {}});
        const QStringList arguments{s.rom, QString::number(c.playSeconds)};
        if (!c.starterKilled) {
            const std::optional<QString> failure =
                processes.startGame(fixture(c.game), arguments, folder, s.rom);
            ASSERT_FALSE(failure.has_value()) << c.name << ": " << failure->toStdString();
        } else {
            // The starter stands in for Vantro: it starts the game, says so, and waits to be
            // killed; the game plays on.
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t starter = ::fork();
            ASSERT_GE(starter, 0);
            if (starter == 0) {
                const bool ok = !processes.startGame(fixture(c.game), arguments, folder, s.rom);
                [[maybe_unused]] const ssize_t written = ::write(ready[1], ok ? "y" : "n", 1);
                ::pause();
                ::_exit(0);
            }
            ::close(ready[1]);
            char answer = 0;
            EXPECT_EQ(::read(ready[0], &answer, 1), 1);
            ::close(ready[0]);
            EXPECT_EQ(answer, 'y') << c.name;
            ::kill(starter, SIGKILL);
            ::waitpid(starter, nullptr, 0);
        }
        started.push_back(s);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);

    for (std::size_t n = 0; n < cases.size(); ++n) {
        const CountCase& c = cases[n];
        SCOPED_TRACE(c.name);
        const QString key = c.romReadable ? sha1Key : PlayKeyOfPath(started[n].rom);
        PlayRecord record;
        QDeadlineTimer deadline(60'000);
        while (!deadline.hasExpired()) {
            if (QFile::exists(started[n].database)) {
                PlayHistory history(started[n].database);
                record = history.records().value(key);
                if (record.plays > 0)
                    break;
            }
            QThread::msleep(100);
        }
        EXPECT_EQ(record.plays, c.plays);
        EXPECT_GE(record.seconds, c.fewestSeconds);
        EXPECT_LE(record.seconds, c.mostSeconds);
        EXPECT_EQ(record.lastPath, started[n].rom);
        EXPECT_LE(qAbs(record.lastPlayed.secsTo(QDateTime::currentDateTimeUtc())), 120);
    }

    // The game got its working folder and arguments exactly as without the waiter, a name that
    // is not UTF-8 in its own bytes.
    for (const std::size_t n : {std::size_t{0}, cases.size() - 2}) {
        SCOPED_TRACE(cases[n].name);
        QFile log(started[n].folder + QStringLiteral("/game.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> fields = log.readAll().split('\0');
        ASSERT_EQ(fields.size(), 4); // folder, ROM, seconds, and what follows the last NUL
        EXPECT_EQ(QString::fromUtf8(fields[0]), QDir(started[n].folder).canonicalPath());
        EXPECT_EQ(fields[1], host::EncodeFileName(started[n].rom));
        EXPECT_EQ(fields[2], QByteArray("3"));
    }
    QFile signalsLog(started[0].folder + QStringLiteral("/signals.log"));
    ASSERT_TRUE(signalsLog.open(QIODevice::ReadOnly));
    EXPECT_EQ(signalsLog.readAll().trimmed(), QByteArray("0000000000000000"));
}

// An emulator that cannot be started is reported as before and leaves no session.
TEST(PlaySessionTest, EmulatorThatCannotStartIsNoSession) {
    VANTRO_NEEDS_POSIX_HOST(PlaySessions);
    QTemporaryDir temp;
    const QString database = temp.path() + QStringLiteral("/history.sqlite");
    host::NativeProcesses processes;
    processes.setPlayRecording({QStringLiteral(VANTRO_PLAY_SESSION_WAITER), database, {}, {}, {}});
    const std::optional<QString> failure = processes.startGame(
        temp.path() + QStringLiteral("/no such emulator"), {}, temp.path(), QStringLiteral("/r"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->contains(QStringLiteral("no such emulator")));
    // The waiter has ended by now or soon; it writes nothing either way.
    QThread::msleep(500);
    EXPECT_TRUE(PlayHistory(database).records().isEmpty());
}

// The toolkit-only host has no waiter: it counts the game it started while it runs.
TEST(PlaySessionTest, ToolkitOnlyHostCountsWhileItRuns) {
    if (!testing::QtOnlyHost)
        GTEST_SKIP() << "the POSIX host records sessions through its waiter";
    QTemporaryDir temp;
    std::optional<qint64> counted;
    QString countedRom;
    host::NativeProcesses processes;
    processes.setPlayRecording({{},
                                temp.path() + QStringLiteral("/h.sqlite"),
                                {},
                                {},
                                [&](const QString& romPath, const QDateTime&, qint64 seconds) {
                                    countedRom = romPath;
                                    counted = seconds;
                                }});
    const QString rom = temp.path() + QStringLiteral("/a.nes");
    ASSERT_FALSE(
        processes.startGame(fixture("fake_game.sh"), {rom, QStringLiteral("3")}, temp.path(), rom)
            .has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return counted.has_value(); }, 30'000));
    EXPECT_EQ(countedRom, rom);
    EXPECT_GE(counted.value_or(0), 3);
}

TEST(PlaySessionTest, WaiterOrders) {
    const std::optional<WaiterOrders> orders = ParseWaiterOrders(
        {QStringLiteral("--database"), QStringLiteral("/d/h.sqlite"), QStringLiteral("--rom"),
         QStringLiteral("/r/a.nes"), QStringLiteral("--pattern"), QStringLiteral("*.nes"),
         QStringLiteral("--sha1"), QStringLiteral("00ff"), QStringLiteral("--retry-seconds"),
         QStringLiteral("7")});
    ASSERT_TRUE(orders.has_value());
    EXPECT_EQ(orders->database, QStringLiteral("/d/h.sqlite"));
    EXPECT_EQ(orders->romPath, QStringLiteral("/r/a.nes"));
    EXPECT_EQ(orders->filePattern, QStringLiteral("*.nes"));
    EXPECT_EQ(orders->sha1, QByteArray::fromHex("00ff"));
    EXPECT_EQ(orders->retrySeconds, 7);
    for (const QStringList& wrong :
         {QStringList{}, QStringList{QStringLiteral("--rom")},
          QStringList{QStringLiteral("--rom"), QStringLiteral("/r")},
          QStringList{QStringLiteral("--database"), QStringLiteral("d"), QStringLiteral("--rom"),
                      QStringLiteral("r"), QStringLiteral("--what"), QStringLiteral("x")}})
        EXPECT_FALSE(ParseWaiterOrders(wrong).has_value()) << wrong.join(u' ').toStdString();
}

// A session that cannot be written is tried again, then told with all it held; none is lost
// without a word.
TEST(PlaySessionTest, SessionThatCannotBeWrittenIsToldInFull) {
    QTemporaryDir temp;
    QFile blocker(temp.path() + QStringLiteral("/data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    WaiterOrders orders;
    orders.database = temp.path() + QStringLiteral("/data/history.sqlite");
    orders.retrySeconds = 10;
    const PlaySession session{QStringLiteral("sha1:abcd"), QStringLiteral("/r/a.nes"),
                              QDateTime(QDate(2026, 12, 13), QTime(20, 5), Qt::UTC), 754};
    QStringList told;
    int slept = 0;
    EXPECT_FALSE(RecordSession(
        orders, session, [&](const QString& text) { told << text; },
        [&](int seconds) { slept += seconds; }));
    EXPECT_GE(slept, 10);
    ASSERT_EQ(told.size(), 2);
    for (const char* part : {"/r/a.nes", "754 s", "sha1:abcd", "2026-12-13T20:05:00Z"})
        EXPECT_TRUE(told.last().contains(QString::fromUtf8(part))) << told.last().toStdString();

    // Once the disk takes it again, the next try writes it.
    int tries = 0;
    EXPECT_TRUE(RecordSession(
        orders, session, [&](const QString&) {},
        [&](int) {
            if (++tries == 2) {
                QFile::remove(temp.path() + QStringLiteral("/data"));
            }
        }));
    EXPECT_EQ(PlayHistory(orders.database).records().value(session.key).seconds, 754);
}

TEST(PlaySessionTest, KeyIsTheHeaderlessSha1OrThePath) {
    testing::MemoryFileSystem files;
    QByteArray headed("NES\x1a", 4);
    headed += QByteArray(12, '\0') + QByteArray("body of the game");
    files.addFile(QStringLiteral("/r/headed.nes"), headed);
    WaiterOrders orders;
    orders.romPath = QStringLiteral("/r/headed.nes");
    EXPECT_EQ(PlayKeyOf(orders, files), PlayKeyOfSha1(QCryptographicHash::hash(
                                            "body of the game", QCryptographicHash::Sha1)));
    orders.sha1 = QByteArray(20, '\x01'); // known already: not read again
    EXPECT_EQ(PlayKeyOf(orders, files), PlayKeyOfSha1(QByteArray(20, '\x01')));
    orders.sha1.clear();
    orders.romPath = QStringLiteral("/r/missing.nes");
    EXPECT_EQ(PlayKeyOf(orders, files), PlayKeyOfPath(QStringLiteral("/r/missing.nes")));
}

} // namespace
} // namespace vantro
