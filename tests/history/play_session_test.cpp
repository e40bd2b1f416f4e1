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
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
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
                // The start is written at once, its time when the game is over.
                if (record.plays > 0 && record.seconds >= c.fewestSeconds)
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

// Whether a process runs: it exists and is not a zombie waiting to be reaped.
bool running(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

struct SignalCase {
    const char* name;
    int signal;           ///< sent to the waiter while the game runs
    bool gameIgnoresTerm; ///< the game and its child ignore SIGTERM
    bool gameEnds;        ///< the waiter ends the game's tree
    qint64 graceSeconds;  ///< the time the waiter lets the game have before it kills it
};

// A waiter ended by a signal: the start is written at once, the game's whole tree ends (after
// its grace, by SIGKILL, when it ignores SIGTERM) and the time played is written; a waiter
// killed outright leaves the play with the time up to its last note, and its game runs on.
// The whole table is started at once, the waiter noting the time every second.
TEST(PlaySessionTest, WaiterEndedBySignalKeepsThePlay) {
    VANTRO_NEEDS_POSIX_HOST(PlaySessions);
    const std::vector<SignalCase> cases = {
        {"SIGTERM (logout, shutdown)", SIGTERM, false, true, 0},
        {"SIGTERM, game ignoring it", SIGTERM, true, true, 3},
        {"SIGHUP", SIGHUP, false, true, 0},
        {"SIGINT", SIGINT, false, true, 0},
        {"SIGKILL", SIGKILL, false, false, 0},
    };
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // The waiter as Vantro starts it, with a note every second (an order only tests give).
    const QString waiter = temp.path() + QStringLiteral("/waiter.sh");
    {
        QFile script(waiter);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec '" VANTRO_PLAY_SESSION_WAITER "' \"$@\" --note-seconds 1\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(script.permissions() | QFile::ExeOwner));
    }
    const QByteArray romBytes("a game played until its waiter is told to end");
    const QString key = PlayKeyOfSha1(QCryptographicHash::hash(romBytes, QCryptographicHash::Sha1));
    host::NativeFileSystem files;

    struct Started {
        QString folder, database;
        qint64 startingMs = 0, startedMs = 0; ///< before and after startGame()
        pid_t waiter = 0, game = 0, child = 0;
    };
    std::vector<Started> started;
    // Whatever the checks find, no game is left playing.
    const auto endAll = qScopeGuard([&] {
        for (const Started& s : started) {
            for (const pid_t pid : {s.waiter, s.game, s.child}) {
                if (pid > 0)
                    ::kill(pid, SIGKILL);
            }
        }
    });
    QElapsedTimer clock;
    clock.start();
    for (const SignalCase& c : cases) {
        Started s;
        s.folder = temp.path() + u'/' + QString::number(started.size());
        s.database = s.folder + QStringLiteral("/history.sqlite");
        ASSERT_TRUE(QDir().mkpath(s.folder));
        const QString rom = s.folder + QStringLiteral("/Game.nes");
        files.writeFile(rom, romBytes);
        host::NativeProcesses processes;
        processes.setPlayRecording(
            {waiter, s.database, [] { return QStringLiteral("*.nes"); }, {}, {}});
        QStringList arguments{rom, QStringLiteral("600")};
        if (c.gameIgnoresTerm)
            arguments << QStringLiteral("ignoring");
        s.startingMs = clock.elapsed();
        ASSERT_FALSE(processes.startGame(fixture("fake_game_tree.sh"), arguments, s.folder, rom)
                         .has_value());
        s.startedMs = clock.elapsed();
        started.push_back(s);
    }

    // The play is there while the game runs.
    for (std::size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(cases[n].name);
        Started& s = started[n];
        QFile pids(s.folder + QStringLiteral("/pids"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pids.exists(); }, 30'000));
        ASSERT_TRUE(pids.open(QIODevice::ReadOnly));
        const QList<QByteArray> ids = pids.readAll().trimmed().split(' ');
        ASSERT_EQ(ids.size(), 3);
        s.waiter = pid_t(ids[0].toInt());
        s.game = pid_t(ids[1].toInt());
        s.child = pid_t(ids[2].toInt());
        PlayRecord record;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (QFile::exists(s.database))
                    record = PlayHistory(s.database).records().value(key);
                return record.plays > 0;
            },
            10'000));
        EXPECT_EQ(record.plays, 1);
        EXPECT_LE(qAbs(record.lastPlayed.secsTo(QDateTime::currentDateTimeUtc())), 30);
        EXPECT_TRUE(running(s.game) && running(s.child));
    }

    // Some notes later, each waiter gets its signal.
    QThread::msleep(ulong(qMax<qint64>(0, 4'000 - clock.elapsed())));
    const qint64 signalledMs = clock.elapsed();
    for (std::size_t n = 0; n < cases.size(); ++n)
        ASSERT_EQ(::kill(started[n].waiter, cases[n].signal), 0) << cases[n].name;

    for (std::size_t n = 0; n < cases.size(); ++n) {
        const SignalCase& c = cases[n];
        SCOPED_TRACE(c.name);
        const Started& s = started[n];
        EXPECT_TRUE(QTest::qWaitFor([&] { return !running(s.waiter); }, 30'000));
        const qint64 endedMs = clock.elapsed();
        if (c.gameEnds) {
            EXPECT_FALSE(running(s.game));
            EXPECT_FALSE(running(s.child)); // in a session of its own, but in the tree
            EXPECT_GE(endedMs - signalledMs, c.graceSeconds * 1000 - 200);
        } else {
            EXPECT_TRUE(running(s.game)); // nothing ends it: it plays on, no longer noted
            EXPECT_TRUE(running(s.child));
        }
        const PlayRecord record = PlayHistory(s.database).records().value(key);
        EXPECT_EQ(record.plays, 1);
        if (c.gameEnds) { // the time played until the game's tree ended
            EXPECT_GE(record.seconds, (signalledMs - s.startedMs) / 1000 + c.graceSeconds - 1);
            EXPECT_LE(record.seconds, (endedMs - s.startingMs) / 1000 + 1);
        } else { // up to the last note, a second or less before the kill
            EXPECT_GE(record.seconds, 2);
            EXPECT_LE(record.seconds, (signalledMs - s.startingMs) / 1000 + 1);
        }
    }
}

// A session written in parts (its start at once, notes, its end) leaves the same record as the
// same session written whole at its end, short starts and a history that cannot be written at
// first included.
TEST(PlaySessionTest, SessionWrittenInPartsAddsUpAsWrittenWhole) {
    struct Case {
        const char* name;
        std::vector<qint64> notes;    ///< the time played at each note, the start's first
        qint64 seconds;               ///< at the end
        std::size_t blockedNotes = 0; ///< the history cannot be written for this many notes
    };
    const std::vector<Case> cases = {
        {"ended at once", {0}, 0},
        {"short start, noted", {0, 1}, 1},
        {"noted while short, ended after", {0, 1}, 2},
        {"long, ended between notes", {0, 60, 120}, 150},
        {"ended on a note", {0, 60}, 60},
        {"no note at all", {}, 5},
        {"start not written until the third note", {0, 60, 120}, 130, 2},
        {"nothing written until the end", {0, 60}, 61, 2},
    };
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QDateTime noon(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
    const QString key = PlayKeyOfSha1(QByteArray(20, '\x22'));
    const QString rom = QStringLiteral("/r/a.nes");
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        const QString folder = temp.path() + u'/' + QString::number(n);
        const QString whole = folder + QStringLiteral("/whole.sqlite");
        const QString parts = folder + QStringLiteral("/parts");
        WaiterOrders orders;
        orders.database = parts + QStringLiteral("/history.sqlite");
        orders.retrySeconds = 0;
        // Both histories hold an earlier play already.
        for (const QString& file : {whole, orders.database})
            ASSERT_TRUE(PlayHistory(file).addSession({key, rom, noon.addDays(-1), 100}));
        ASSERT_TRUE(PlayHistory(whole).addSession({key, rom, noon, c.seconds}));

        // The history cannot be written while a file stands where its folder should be.
        const QString away = folder + QStringLiteral("/away");
        const auto block = [&] {
            QFile file(parts);
            return QFile::rename(parts, away) && file.open(QIODevice::WriteOnly);
        };
        const auto unblock = [&] { return QFile::remove(parts) && QFile::rename(away, parts); };
        if (c.blockedNotes > 0) {
            ASSERT_TRUE(block());
        }
        QStringList told;
        SessionInParts session(orders, {key, rom, noon, 0},
                               [&](const QString& text) { told << text; });
        for (std::size_t at = 0; at < c.notes.size(); ++at) {
            if (at == c.blockedNotes && c.blockedNotes > 0) {
                ASSERT_TRUE(unblock());
            }
            EXPECT_EQ(session.note(c.notes[at]), at >= c.blockedNotes);
        }
        if (c.blockedNotes >= c.notes.size() && c.blockedNotes > 0) {
            ASSERT_TRUE(unblock());
        }
        EXPECT_TRUE(session.finish(c.seconds, [](int) {}));
        EXPECT_EQ(told.size(), c.blockedNotes > 0 ? 1 : 0); // told once, not at every note
        const QHash<QString, PlayRecord> written = PlayHistory(orders.database).records();
        EXPECT_EQ(written, PlayHistory(whole).records());
        EXPECT_EQ(written.value(key).plays, 2);
        EXPECT_EQ(written.value(key).lastPlayed, noon);
    }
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
         QStringLiteral("7"), QStringLiteral("--note-seconds"), QStringLiteral("1")});
    ASSERT_TRUE(orders.has_value());
    EXPECT_EQ(orders->database, QStringLiteral("/d/h.sqlite"));
    EXPECT_EQ(orders->romPath, QStringLiteral("/r/a.nes"));
    EXPECT_EQ(orders->filePattern, QStringLiteral("*.nes"));
    EXPECT_EQ(orders->sha1, QByteArray::fromHex("00ff"));
    EXPECT_EQ(orders->retrySeconds, 7);
    EXPECT_EQ(orders->noteSeconds, 1);
    for (const QStringList& wrong :
         {QStringList{}, QStringList{QStringLiteral("--rom")},
          QStringList{QStringLiteral("--rom"), QStringLiteral("/r")},
          QStringList{QStringLiteral("--database"), QStringLiteral("d"), QStringLiteral("--rom"),
                      QStringLiteral("r"), QStringLiteral("--what"), QStringLiteral("x")},
          QStringList{QStringLiteral("--database"), QStringLiteral("d"), QStringLiteral("--rom"),
                      QStringLiteral("r"), QStringLiteral("--note-seconds"), QStringLiteral("0")}})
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
