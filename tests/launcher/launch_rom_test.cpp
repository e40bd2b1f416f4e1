// LaunchRom's steps and its handler, against the test double of the host over real folders.

#include "common/runtime_error.h"
#include "launcher/launch_rom.h"
#include "launcher_test_support.h"
#include "support/scripted_host.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace vantro {
namespace {

using testing::CurrentFolderGuard;
using testing::DiskHost;

// Creates the file, or empties an existing one. Returns true when it could be opened for writing;
// QFile closes it on destruction.
bool touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Sets up a temporary root with a ROM folder holding Game.NES, a startup folder, and a third
// folder that is made current. This lets tests tell the folder a start ran in apart from the
// folder restored afterwards. The emulator path need not exist, because the fake host's starter
// only records each start.
class LaunchRomTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        root = QDir(temp.path()).canonicalPath();
        for (const char* folder : {"Roms Dir", "Start Here", "Elsewhere"})
            ASSERT_TRUE(QDir(root).mkdir(QString::fromUtf8(folder)));
        ASSERT_TRUE(touch(romFolder() + QStringLiteral("/Game.NES")));
        settings.EmuExe = QStringLiteral("/Games/Emu Dir/NesEmu");
        settings.EmuParams = QStringLiteral(" -F 2 ");
        settings.RomFilenamePos = 0;
        // The stored startup folder has a trailing slash, while the tests expect the recorded
        // current folder without one.
        settings.StartupFolder = startupFolder() + QStringLiteral("/");
        ASSERT_TRUE(QDir::setCurrent(elsewhere()));
    }

    QString romFolder() const { return root + QStringLiteral("/Roms Dir"); }
    QString startupFolder() const { return root + QStringLiteral("/Start Here"); }
    QString elsewhere() const { return root + QStringLiteral("/Elsewhere"); }

    QTemporaryDir temp;
    CurrentFolderGuard guard; // restores the folder before the temporary one goes
    QString root;
    AppSettings settings;
};

TEST_F(LaunchRomTest, EmptyNameGivesFalseWithoutBoxAndLeavesFolderAlone) {
    // An empty name and an all-space name are both treated as no name.
    for (const QString& name : {QString(), QStringLiteral("    ")}) {
        // Traced by length because the two names differ only in spaces.
        SCOPED_TRACE(name.size());
        DiskHost fake;
        QString fileName = name;
        QString folder = QStringLiteral("  ") + romFolder();
        EXPECT_FALSE(LaunchRom(fileName, folder, settings, fake.host));
        // The all-space name comes back emptied, so the name is trimmed before the empty check,
        // while the folder keeps its leading spaces.
        EXPECT_EQ(fileName, QString());
        EXPECT_EQ(folder, QStringLiteral("  ") + romFolder()); // steps after 3 did not run
        EXPECT_TRUE(fake.dialogs.calls.empty());
        EXPECT_TRUE(fake.processes.starts.empty());
        // The early false leaves the test's current folder as it was.
        EXPECT_EQ(QDir::currentPath(), elsewhere());
    }
}

// A padded pair and an already normal pair both end as the trimmed name and the folder with one
// trailing slash. The start runs in the startup folder, and the test's folder is current again
// afterwards.
TEST_F(LaunchRomTest, StartsInStartupFolderRestoresFolderAndNormalisesInPlace) {
    struct Case {
        QString fileName, folder, expectedFolder;
    };
    const QString normal = romFolder() + QStringLiteral("/");
    // For example, "  <root>/Roms Dir  " does not exist as given, so it becomes "<root>/Roms
    // Dir/": trimmed, with a slash added.
    const std::vector<Case> cases = {
        {QStringLiteral("  Game.NES  "), QStringLiteral("  ") + romFolder() + QStringLiteral("  "),
         normal},
        {QStringLiteral("Game.NES"), normal, normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        DiskHost fake;
        QString fileName = c.fileName;
        QString folder = c.folder;
        EXPECT_TRUE(LaunchRom(fileName, folder, settings, fake.host));
        EXPECT_EQ(fileName, QStringLiteral("Game.NES"));
        EXPECT_EQ(folder, c.expectedFolder);
        EXPECT_TRUE(fake.dialogs.calls.empty());
        ASSERT_EQ(fake.processes.starts.size(), 1u);
        const testing::StartCall& start = fake.processes.starts.front();
        EXPECT_EQ(start.program, QStringLiteral("/Games/Emu Dir/NesEmu"));
        // The ROM argument is the normalised folder plus the name; " -F 2 " splits into two words
        // with its outer spaces dropped.
        EXPECT_EQ(start.arguments, (QStringList{normal + QStringLiteral("Game.NES"),
                                                QStringLiteral("-F"), QStringLiteral("2")}));
        // The working folder handed to the starter is the program's own folder, while the current
        // folder at the moment of the start is the startup folder.
        EXPECT_EQ(start.workingFolder, QStringLiteral("/Games/Emu Dir/"));
        EXPECT_EQ(start.currentFolder, startupFolder());
        EXPECT_EQ(QDir::currentPath(), elsewhere());
    }
}

// A name or folder keeps its spaces when it exists that way on disk, and is trimmed only when just
// the trimmed form exists.
TEST_F(LaunchRomTest, NamesAndFoldersThatExistAsGivenAreUsedExactly) {
    const QString spacedFolder = root + QStringLiteral("/Spaced Dir ");
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("Spaced Dir ")));
    // Both " Both.nes" and "Both.nes" exist, so the row below shows that the form given wins over
    // the trimmed one.
    for (const char* name : {"  Edge.nes", "Tail.nes  ", " Both.nes", "Both.nes"})
        ASSERT_TRUE(touch(romFolder() + u'/' + QString::fromUtf8(name)));
    ASSERT_TRUE(touch(spacedFolder + QStringLiteral("/ Inner.nes")));
    struct Case {
        QString fileName, folder;
        QString expectedName, expectedFolder; // what the caller sees afterwards
    };
    const QString normal = romFolder() + QStringLiteral("/");
    const std::vector<Case> cases = {
        {QStringLiteral("  Edge.nes"), romFolder(), QStringLiteral("  Edge.nes"), normal},
        {QStringLiteral("Tail.nes  "), normal, QStringLiteral("Tail.nes  "), normal},
        // Both names exist: the one given is started.
        {QStringLiteral(" Both.nes"), normal, QStringLiteral(" Both.nes"), normal},
        // A name that exists only trimmed is trimmed; so is a folder that exists only trimmed.
        {QStringLiteral(" Game.NES "), normal, QStringLiteral("Game.NES"), normal},
        {QStringLiteral("  Edge.nes"), QStringLiteral(" ") + normal, QStringLiteral("  Edge.nes"),
         normal},
        // A folder whose name ends with a space is used as it is when it exists so.
        {QStringLiteral(" Inner.nes"), spacedFolder, QStringLiteral(" Inner.nes"),
         spacedFolder + QStringLiteral("/")},
    };
    for (const Case& c : cases) {
        // The bars mark where each text ends, so trailing spaces are visible in a failure message.
        SCOPED_TRACE((c.folder + u'|' + c.fileName + u'|').toStdString());
        DiskHost fake;
        QString fileName = c.fileName;
        QString folder = c.folder;
        EXPECT_TRUE(LaunchRom(fileName, folder, settings, fake.host));
        EXPECT_EQ(fileName, c.expectedName);
        EXPECT_EQ(folder, c.expectedFolder);
        EXPECT_TRUE(fake.dialogs.calls.empty());
        ASSERT_EQ(fake.processes.starts.size(), 1u);
        // The first argument is the normalised folder followed by the name, for example ".../Roms
        // Dir/" + "  Edge.nes".
        EXPECT_EQ(fake.processes.starts.front().arguments.first(),
                  c.expectedFolder + c.expectedName);
    }
}

// A bare program name has no folder of its own, so the starter's working folder falls back to the
// startup folder, without its trailing slash.
TEST_F(LaunchRomTest, ProgramWithoutFolderRunsInStartupFolder) {
    DiskHost fake;
    settings.EmuExe = QStringLiteral("NesEmu");
    QString fileName = QStringLiteral("Game.NES");
    QString folder = romFolder();
    EXPECT_TRUE(LaunchRom(fileName, folder, settings, fake.host));
    ASSERT_EQ(fake.processes.starts.size(), 1u);
    EXPECT_EQ(fake.processes.starts.front().program, QStringLiteral("NesEmu"));
    EXPECT_EQ(fake.processes.starts.front().workingFolder, startupFolder());
}

// With position 2 the ROM is never checked, so a missing file neither shows a box nor stops the
// start.
TEST_F(LaunchRomTest, OtherPositionStartsWithNoArgumentsEvenForMissingRom) {
    DiskHost fake;
    settings.RomFilenamePos = 2;
    QString fileName = QStringLiteral("Deleted.nes");
    QString folder = romFolder();
    EXPECT_TRUE(LaunchRom(fileName, folder, settings, fake.host));
    EXPECT_TRUE(fake.dialogs.calls.empty());
    ASSERT_EQ(fake.processes.starts.size(), 1u);
    EXPECT_TRUE(fake.processes.starts.front().arguments.isEmpty());
}

// A missing startup folder gives one OK warning and false without any start; the name and folder
// were already normalised when this is found.
TEST_F(LaunchRomTest, MissingStartupFolderShowsPathNotFoundAndGivesFalse) {
    DiskHost fake;
    settings.StartupFolder = root + QStringLiteral("/Gone/");
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    QString fileName = QStringLiteral(" Game.NES");
    QString folder = romFolder();
    EXPECT_FALSE(LaunchRom(fileName, folder, settings, fake.host));
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_EQ(fake.dialogs.calls[0].prompt, testing::PathNotFoundText);
    EXPECT_EQ(fake.dialogs.calls[0].style, host::BoxStyle::OkWarning);
    EXPECT_EQ(fake.dialogs.calls[0].title, QStringLiteral("Path Not Found"));
    EXPECT_TRUE(fake.processes.starts.empty());
    // The caller still sees the normalised texts.
    EXPECT_EQ(fileName, QStringLiteral("Game.NES"));
    EXPECT_EQ(folder, romFolder() + QStringLiteral("/"));
}

TEST_F(LaunchRomTest, DeletedRomShowsError53RetryRepeatsCancelEndsAtOnce) {
    DiskHost fake;
    // The first answer, Retry, repeats the check and shows the same box again; the second, Cancel,
    // ends the program.
    fake.dialogs.answerMessage(host::BoxResult::Retry).answerMessage(host::BoxResult::Cancel);
    QString fileName = QStringLiteral("Deleted.nes");
    QString folder = romFolder();
    // Cancel ends the program through the fake processes, which mark ended, and the call leaves by
    // ProgramEnded instead of returning.
    EXPECT_THROW(LaunchRom(fileName, folder, settings, fake.host), testing::ProgramEnded);
    EXPECT_TRUE(fake.processes.ended);
    ASSERT_EQ(fake.dialogs.calls.size(), 2u);
    for (const testing::BoxCall& call : fake.dialogs.calls) {
        // Both boxes carry error 53, the number GetShortPath raises for a missing path (see the
        // last test).
        EXPECT_EQ(call.prompt, testing::UnexpectedErrorText(53));
        EXPECT_EQ(call.style, host::BoxStyle::RetryCancel);
        EXPECT_EQ(call.title, QStringLiteral("Error!"));
    }
    EXPECT_TRUE(fake.processes.starts.empty());
}

/// Runs an action before the first box, then answers as the scripted boxes do.
class ActingDialogs final : public host::Dialogs {
public:
    // The action is run at most once; the inner dialogs supply every answer.
    ActingDialogs(host::Dialogs& inner, std::function<void()> action)
        : m_inner(inner), m_action(std::move(action)) {}

    // The action runs before the first message box only, and the answer still comes from the inner
    // dialogs.
    int messageBox(const QString& prompt, int style, const QString& title) override {
        if (m_action)
            std::exchange(m_action, nullptr)();
        return m_inner.messageBox(prompt, style, title);
    }
    // Input and folder boxes pass straight through to the inner dialogs.
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override {
        return m_inner.inputBox(prompt, title, defaultText);
    }
    std::optional<QString> browseForFolder(const QString& title,
                                           const QString& startFolder) override {
        return m_inner.browseForFolder(title, startFolder);
    }

private:
    // Only a reference, so the inner dialogs must outlive this object.
    host::Dialogs& m_inner;
    std::function<void()> m_action;
};

// The ROM is created inside the first box, so the Retry that follows finds it. The start then goes
// ahead after exactly one error box.
TEST_F(LaunchRomTest, RetryAfterTheRomIsBackStartsIt) {
    DiskHost fake;
    const QString rom = romFolder() + QStringLiteral("/Back.nes");
    // An ASSERT failure inside this lambda returns from the lambda only, not from the test.
    ActingDialogs dialogs(fake.dialogs, [&] { ASSERT_TRUE(touch(rom)); });
    host::Host host{fake.store, fake.files, fake.processes, dialogs};
    fake.dialogs.answerMessage(host::BoxResult::Retry);
    QString fileName = QStringLiteral("Back.nes");
    QString folder = romFolder();
    EXPECT_TRUE(LaunchRom(fileName, folder, settings, host));
    EXPECT_EQ(fake.dialogs.messagePrompts(), QStringList{testing::UnexpectedErrorText(53)});
    ASSERT_EQ(fake.processes.starts.size(), 1u);
    EXPECT_EQ(fake.processes.starts.front().arguments.first(), rom);
    EXPECT_EQ(QDir::currentPath(), elsewhere());
}

// The fake starter fails with the given text. LaunchRom shows that text and the program path in
// one warning box, returns false, and still restores the current folder.
TEST_F(LaunchRomTest, FailingStartShowsEmulatorNotStartedGivesFalseAndRestoresFolder) {
    DiskHost fake;
    fake.processes.failure = QStringLiteral("execve: No such file or directory");
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    QString fileName = QStringLiteral("Game.NES");
    QString folder = romFolder();
    EXPECT_FALSE(LaunchRom(fileName, folder, settings, fake.host));
    ASSERT_EQ(fake.processes.starts.size(), 1u);
    // The start was attempted from the startup folder before it failed.
    EXPECT_EQ(fake.processes.starts.front().currentFolder, startupFolder());
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    const testing::BoxCall& box = fake.dialogs.calls[0];
    EXPECT_EQ(box.style, host::BoxStyle::OkWarning);
    EXPECT_EQ(box.title, QStringLiteral("Emulator Not Started"));
    EXPECT_TRUE(box.prompt.contains(QStringLiteral("/Games/Emu Dir/NesEmu")));
    EXPECT_TRUE(box.prompt.contains(*fake.processes.failure));
    EXPECT_EQ(QDir::currentPath(), elsewhere());
}

// An existing file or folder path comes back unchanged, a trailing slash included; a missing path
// raises RuntimeError 53 naming the path.
TEST(GetShortPath, GivesAnExistingPathItselfAndRaises53Otherwise) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString file = temp.path() + QStringLiteral("/Some Game (U).NES");
    ASSERT_TRUE(touch(file));
    host::NativeFileSystem files;
    for (const QString& path : {file, temp.path(), temp.path() + QStringLiteral("/")})
        EXPECT_EQ(GetShortPath(path, files), path);

    const QString missing = temp.path() + QStringLiteral("/Missing.nes");
    // A try/catch is used instead of EXPECT_THROW so the error's number and description can be
    // checked.
    try {
        GetShortPath(missing, files);
        ADD_FAILURE() << "no error for a missing path";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), 53);
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("File not found")));
        EXPECT_TRUE(error.description().contains(missing));
    }
}

} // namespace
} // namespace vantro
