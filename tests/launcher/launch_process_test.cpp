// LaunchRom against the real process starter and a fake emulator script that records its
// working folder and arguments: what the emulator really receives.

#include "host/native_processes.h"
#include "launcher/launch_rom.h"
#include "launcher_test_support.h"
#include "support/scripted_host.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace vantro {
namespace {

using testing::CurrentFolderGuard;

/// The NUL-terminated fields of `bytes`, as they are.
QList<QByteArray> byteFields(const QByteArray& bytes) {
    // Splits at each NUL; bytes after the last NUL are dropped, so a field still being written is
    // not returned until its terminator has arrived. For example, "a\0b\0c" gives ["a", "b"].
    QList<QByteArray> result;
    qsizetype from = 0;
    // indexOf returns -1 once no NUL is left, which ends the loop, so empty input gives an empty
    // list.
    for (qsizetype at = bytes.indexOf('\0'); at >= 0; at = bytes.indexOf('\0', from)) {
        result << bytes.mid(from, at - from);
        from = at + 1;
    }
    return result;
}

// Each test gets a fresh temporary root holding an emulator folder with a copy of the fake script,
// a ROM folder and a startup folder. The current folder is set to the root so tests can check that
// LaunchRom leaves it there.
class LaunchProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        // canonicalPath resolves links in the temporary path, so later comparisons with canonical
        // paths logged by the emulator can match.
        root = QDir(temp.path()).canonicalPath();
        for (const char* folder : {"Emu Dir", "My ROMs", "Start Here"})
            ASSERT_TRUE(QDir(root).mkdir(QString::fromUtf8(folder)));
        emulator = root + QStringLiteral("/Emu Dir/Fake Emu.sh");
        // VANTRO_FIXTURES expands to a string literal that is joined here with the script's name.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTRO_FIXTURES "/fake_emulator.sh"), emulator));
        // Read and execute for the owner only; without the execute bit the native start could not
        // run the script.
        ASSERT_TRUE(QFile::setPermissions(emulator, QFile::ReadOwner | QFile::ExeOwner));
        log = root + QStringLiteral("/Start Here/emulator.log");
        // Started processes inherit the environment, so the emulator sees this variable. TearDown
        // removes it so it does not carry over into later tests.
        qputenv("VANTRO_FAKE_EMU_LOG", QFile::encodeName(log));

        settings.EmuExe = emulator;
        settings.StartupFolder = root + QStringLiteral("/Start Here/");
        // The root is neither the startup folder nor the emulator's folder, so finding the root
        // current after a launch shows that LaunchRom put it back.
        ASSERT_TRUE(QDir::setCurrent(root));
    }

    void TearDown() override { qunsetenv("VANTRO_FAKE_EMU_LOG"); }

    /// The bytes of the fields the emulator logged, once `count` of them are there or ten
    /// seconds passed: the emulator runs detached, so its log comes a little later.
    QList<QByteArray> waitForLogBytes(qsizetype count) const {
        // 10'000 ms. The loop polls every 20 ms and returns whatever it has at the deadline,
        // possibly fewer fields than asked for, so callers check the size themselves.
        QDeadlineTimer deadline(10'000);
        QList<QByteArray> logged;
        do {
            QFile file(log);
            // A log not yet created fails to open, and the loop simply tries again.
            if (file.open(QIODevice::ReadOnly))
                logged = byteFields(file.readAll());
            if (logged.size() >= count)
                break;
            QThread::msleep(20);
        } while (!deadline.hasExpired());
        return logged;
    }

    /// The fields the emulator logged, decoded as UTF-8 (see waitForLogBytes).
    QStringList waitForLog(qsizetype count) const {
        QStringList logged;
        for (const QByteArray& field : waitForLogBytes(count))
            logged << QString::fromUtf8(field);
        return logged;
    }

    QTemporaryDir temp;
    CurrentFolderGuard guard; // restores the folder before the temporary one goes
    QString root, emulator, log;
    AppSettings settings;
    testing::FakeStore store;
    host::NativeFileSystem files;
    host::NativeProcesses processes;
    testing::FakeDialogs dialogs;
    // Bundles the fake store and fake dialogs with the native file system and process starter, so
    // the start is real while boxes are only recorded. It is declared after the four parts it
    // refers to, so they are constructed first.
    host::Host host{store, files, processes, dialogs};
};

TEST_F(LaunchProcessTest, RomNameArrivesAsOneUnchangedArgumentInTheEmulatorsFolder) {
    // The name holds quotes, a $(...) command, a backtick command, a star and a newline, each of
    // which a shell would treat specially.
    const QString romName = QStringLiteral("It's \"Super\" $(touch pwned); * `id`\n(U).NES");
    const QString romFolder = root + QStringLiteral("/My ROMs/");
    ASSERT_TRUE(QFile(romFolder + romName).open(QIODevice::WriteOnly));
    settings.EmuParams = QStringLiteral("  -FullScreen \"Save Dir/Slot A\"  ");

    // Both positions that pass the ROM are run. The log is removed first so each round reads only
    // what this launch wrote.
    for (const int position : {0, 1}) {
        SCOPED_TRACE(position);
        QFile::remove(log);
        settings.RomFilenamePos = static_cast<std::int16_t>(position);
        QString fileName = romName;
        QString folder = romFolder;
        // LaunchRom can rewrite the name and folder it is given, so fresh copies are made each
        // round.
        ASSERT_TRUE(LaunchRom(fileName, folder, settings, host));

        const QStringList params = {QStringLiteral("-FullScreen"),
                                    QStringLiteral("Save Dir/Slot A")};
        const QStringList expectedArguments = position == 0
                                                  ? QStringList{romFolder + romName} + params
                                                  : params + QStringList{romFolder + romName};
        // The first logged field is the emulator's working folder, followed by one field per
        // argument, hence 1 + the argument count.
        const QStringList logged = waitForLog(1 + expectedArguments.size());
        ASSERT_FALSE(logged.isEmpty()) << "the emulator wrote no log";
        // Compared in canonical form; the folder must be the emulator's own folder, not the
        // startup folder or the root.
        EXPECT_EQ(QFileInfo(logged.front()).canonicalFilePath(), root + QStringLiteral("/Emu Dir"));
        EXPECT_EQ(logged.mid(1), expectedArguments);
    }
    EXPECT_TRUE(dialogs.calls.empty());
    // After both launches the process's current folder is still the root set in SetUp.
    EXPECT_EQ(QDir::currentPath(), root);
    // Nothing in the name was run by a shell.
    for (const char* folder : {"Emu Dir", "My ROMs", "Start Here", ""})
        EXPECT_FALSE(
            QFile::exists(root + u'/' + QString::fromUtf8(folder) + QStringLiteral("/pwned")))
            << folder;
}

// The emulator receives the parameters byte for byte as they were typed: on Linux another letter
// case names another file or option.
TEST_F(LaunchProcessTest, TheParametersArriveByteForByteAsTyped) {
    const QString romFolder = root + QStringLiteral("/My ROMs/");
    ASSERT_TRUE(QFile(romFolder + QStringLiteral("Game.nes")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Lua/MyDir")));
    const QString script = root + QStringLiteral("/Lua/MyDir/Script.LUA");
    ASSERT_TRUE(QFile(script).open(QIODevice::WriteOnly));
    // Arguments are compared as raw bytes; encodeName gives the path in the file system's
    // encoding, as the emulator receives it.
    const QByteArray rom = QFile::encodeName(romFolder + QStringLiteral("Game.nes"));

    // Each row holds the parameters as typed and the byte fields the emulator must receive after
    // the ROM's path.
    const struct {
        const char* what;
        QString EmuParams;
        QList<QByteArray> arguments; ///< after the ROM's path
    } rows[] = {
        {"a script path, a quoted pair of words and an option",
         QStringLiteral("--LoadLua ") + script + QStringLiteral(R"( "Two Words" -Fullscreen)"),
         {"--LoadLua", QFile::encodeName(script), "Two Words", "-Fullscreen"}},
        {"spaces at the ends go, the letter case stays", QStringLiteral("  -F 2  "), {"-F", "2"}},
        {"capitals beyond ASCII, byte for byte in UTF-8",
         QStringLiteral("-Title \"\u00C4rger \u0130stanbul \u03A9\""),
         {"-Title", "\xC3\x84rger \xC4\xB0stanbul \xCE\xA9"}},
    };
    // Position 0 puts the ROM's path first, so each expected list is the ROM's bytes followed by
    // the row's arguments.
    settings.RomFilenamePos = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QFile::remove(log);
        settings.EmuParams = row.EmuParams;
        QString fileName = QStringLiteral("Game.nes");
        QString folder = romFolder;
        ASSERT_TRUE(LaunchRom(fileName, folder, settings, host));
        const QList<QByteArray> expected = QList<QByteArray>{rom} + row.arguments;
        const QList<QByteArray> logged = waitForLogBytes(1 + expected.size());
        ASSERT_FALSE(logged.isEmpty()) << "the emulator wrote no log";
        EXPECT_EQ(logged.mid(1), expected);
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(LaunchProcessTest, ANameWithSpacesAtItsEndsReachesTheEmulatorAsListed) {
    // The spaces are part of the file name on disk, so they must reach the emulator unchanged.
    const QString romName = QStringLiteral("  Edge.nes ");
    const QString romFolder = root + QStringLiteral("/My ROMs/");
    ASSERT_TRUE(QFile(romFolder + romName).open(QIODevice::WriteOnly));
    settings.RomFilenamePos = 0;
    QString fileName = romName;
    QString folder = romFolder;
    ASSERT_TRUE(LaunchRom(fileName, folder, settings, host));
    const QStringList logged = waitForLog(2);
    ASSERT_EQ(logged.size(), 2) << "the emulator wrote no log";
    EXPECT_EQ(logged[1], romFolder + romName);
    // The caller's name is left with its spaces because the file exists under exactly that name.
    EXPECT_EQ(fileName, romName);
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(LaunchProcessTest, MissingEmulatorShowsEmulatorNotStarted) {
    // This program path does not exist, so the native start fails.
    settings.EmuExe = root + QStringLiteral("/Emu Dir/Missing Emu");
    // One scripted answer for the one warning box expected.
    dialogs.answerMessage(host::BoxResult::Ok);
    QString fileName = QStringLiteral("Any.nes");
    QString folder = root + QStringLiteral("/My ROMs");
    // Position 2 passes no ROM, so the nonexistent Any.nes is never looked up and the failed start
    // is what produces the box.
    settings.RomFilenamePos = 2;
    EXPECT_FALSE(LaunchRom(fileName, folder, settings, host));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("Emulator Not Started"));
    EXPECT_EQ(dialogs.calls[0].style, host::BoxStyle::OkWarning);
    // The prompt must name the program that failed to start.
    EXPECT_TRUE(dialogs.calls[0].prompt.contains(settings.EmuExe))
        << dialogs.calls[0].prompt.toStdString();
    EXPECT_EQ(QDir::currentPath(), root);
}

} // namespace
} // namespace vantro
