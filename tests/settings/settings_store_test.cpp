// Loading and saving the settings record through the store.
#include "settings/app_settings.h"
#include "settings/config_file.h"
#include "support/sample_settings.h"
#include "support/scripted_host.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantro;
using vantro::testing::DiskHost;

namespace {

// Starts from SampleSettings and gives it values a round trip could spoil: a program path with a
// space, parameters with spaces at both ends, a folder with no final '/', and a negative FormLeft.
AppSettings sample() {
    return vantro::testing::SampleSettings([](AppSettings& s) {
        s.EmuExe = QStringLiteral("/opt/emu/run emu");
        s.EmuParams = QStringLiteral(" -F 2 ");
        s.RomFolder = QStringLiteral("/roms");
        s.SnapshotFolder = QStringLiteral("/snaps/");
        s.FilePattern = QStringLiteral("*.nes");
        s.UseCustomListBox = false;
        s.FormLeft = -15;
        s.FormTop = 30;
        s.FormHeight = 7000;
    });
}

// Each test gets a fresh fake host, with its store and scripted dialogs, and an empty temporary
// start folder. The configuration file would sit directly in that folder.
struct SettingsStore : ::testing::Test {
    DiskHost fake;
    QTemporaryDir startDir;
    QString startFolder() const { return startDir.path() + u'/'; }
    QString configPath() const { return startFolder() + ConfigFileName; }
};

} // namespace

// The record starts as sample, which shows that every field is replaced by its default and not
// just the fields the store holds. With an empty store, no configuration file is written and no
// box is shown.
TEST_F(SettingsStore, EmptyStoreGivesTheDefaultsAndReadsNoFile) {
    AppSettings loaded = sample();
    LoadSettings(loaded, startFolder(), fake.host);
    EXPECT_EQ(loaded, AppSettings::Defaults());
    EXPECT_EQ(loaded.EmuExe, QStringLiteral("/usr/games/fceux"));
    EXPECT_EQ(loaded.RomFolder, QDir::homePath() + u'/');
    EXPECT_EQ(loaded.FilePattern, QStringLiteral("*.nes;*.fam"));
    EXPECT_EQ(loaded.FormWidth, 7410);
    EXPECT_TRUE(loaded.UseCustomListBox);
    EXPECT_FALSE(QFile::exists(configPath()));
    EXPECT_TRUE(fake.dialogs.calls.empty());
}

TEST_F(SettingsStore, SaveThenLoadGivesBackTheSameRecord) {
    const AppSettings saved = sample();
    SaveSettings(saved, startFolder(), fake.host);
    // The record is saved as 14 entries. Flags are stored as the words "True" and "False", and
    // numbers as decimal text with their sign.
    EXPECT_EQ(fake.store.count(SettingsSection), 14);
    EXPECT_EQ(fake.store.value(SettingsSection, QStringLiteral("ShowStatusBar")),
              QStringLiteral("False"));
    EXPECT_EQ(fake.store.value(SettingsSection, QStringLiteral("FormLeft")), QStringLiteral("-15"));

    // The record starts default-constructed, so that every value has to come from the store.
    AppSettings loaded;
    LoadSettings(loaded, startFolder(), fake.host);
    EXPECT_EQ(loaded, saved);
    // A folder stored without its final separator stays without it.
    EXPECT_EQ(loaded.RomFolder, QStringLiteral("/roms"));
}

// After a real save, five entries are overwritten with text that cannot be read: letters after a
// number, numbers too large such as 99999999999 and 40000, a word that is not a flag, and an empty
// flag. Only those five fields fall back to their defaults. The others, such as EmuExe and
// FormWidth, keep their stored values, and no box is shown.
TEST_F(SettingsStore, UnreadableValuesGiveTheirDefaultsAndNothingElse) {
    SaveSettings(sample(), startFolder(), fake.host);
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"FormLeft", "12a"},          {"FormTop", "99999999999"}, {"RomFilenamePos", "40000"},
        {"ShowStatusBar", "perhaps"}, {"UseCustomListBox", ""},
    };
    // The values are written straight into the fake store's committed map, which bypasses the
    // formatting in SaveSettings.
    for (const auto& c : cases)
        fake.store.committed[{SettingsSection, QString::fromLatin1(c.key)}] =
            QString::fromLatin1(c.text);

    AppSettings loaded;
    LoadSettings(loaded, startFolder(), fake.host);
    const AppSettings defaults = AppSettings::Defaults();
    EXPECT_EQ(loaded.FormLeft, defaults.FormLeft);
    EXPECT_EQ(loaded.FormTop, defaults.FormTop);
    EXPECT_EQ(loaded.RomFilenamePos, defaults.RomFilenamePos);
    EXPECT_EQ(loaded.ShowStatusBar, defaults.ShowStatusBar);
    EXPECT_EQ(loaded.UseCustomListBox, defaults.UseCustomListBox);
    EXPECT_EQ(loaded.EmuExe, sample().EmuExe);
    EXPECT_EQ(loaded.FormWidth, sample().FormWidth);
    EXPECT_TRUE(fake.dialogs.calls.empty());
}

// Only these four entries exist. The flag words are read in any letter case, "0" reads as false
// and "-1" as true. The number " +42 " is read despite its spaces and its plus sign.
TEST_F(SettingsStore, FlagsAndNumbersAcceptTheirTextForms) {
    fake.store.committed[{SettingsSection, QStringLiteral("SaveToFile")}] = QStringLiteral("0");
    fake.store.committed[{SettingsSection, QStringLiteral("ShowStatusBar")}] =
        QStringLiteral("fALSE");
    fake.store.committed[{SettingsSection, QStringLiteral("UseCustomListBox")}] =
        QStringLiteral("-1");
    fake.store.committed[{SettingsSection, QStringLiteral("FormTop")}] = QStringLiteral(" +42 ");
    AppSettings loaded;
    LoadSettings(loaded, startFolder(), fake.host);
    EXPECT_FALSE(loaded.SaveToFile);
    EXPECT_FALSE(loaded.ShowStatusBar);
    EXPECT_TRUE(loaded.UseCustomListBox);
    EXPECT_EQ(loaded.FormTop, 42);
}

// When the store cannot be read, the record falls back to the defaults entirely, even though it
// started as sample. Exactly one OkWarning box is shown, and it names the store's location.
TEST_F(SettingsStore, UnreadableStoreWarnsOnceAndUsesTheDefaults) {
    SaveSettings(sample(), startFolder(), fake.host);
    fake.store.failRead = true;
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    AppSettings loaded = sample();
    LoadSettings(loaded, startFolder(), fake.host);
    EXPECT_EQ(loaded, AppSettings::Defaults());
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_EQ(fake.dialogs.calls[0].style, host::BoxStyle::OkWarning);
    EXPECT_TRUE(fake.dialogs.calls[0].prompt.contains(fake.store.location()));
}

// When the store cannot commit, one box names its location and no entries are kept. The
// configuration file is still written, because SaveToFile is set.
TEST_F(SettingsStore, UnwritableStoreWarnsAndStillWritesTheConfigurationFile) {
    fake.store.failCommit = true;
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    AppSettings s = sample();
    s.SaveToFile = true;
    SaveSettings(s, startFolder(), fake.host);
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_TRUE(fake.dialogs.calls[0].prompt.contains(fake.store.location()));
    EXPECT_EQ(fake.store.count(SettingsSection), 0);
    EXPECT_TRUE(QFile::exists(configPath()));
}

// The store says SaveToFile, but the file has been removed. Loading gives back the stored record
// and writes the file again with exactly ConfigFileText of that record, without any box.
TEST_F(SettingsStore, SaveToFileWithoutAFileCreatesItFromTheStore) {
    AppSettings stored = sample();
    stored.SaveToFile = true;
    SaveSettings(stored, startFolder(), fake.host);
    QFile::remove(configPath());

    AppSettings loaded;
    LoadSettings(loaded, startFolder(), fake.host);
    EXPECT_EQ(loaded, stored);
    QFile file(configPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ConfigFileText(stored));
    EXPECT_TRUE(fake.dialogs.calls.empty());
}

// The file holds only two keys. Those two override the store, and RomFolder gains its '/' through
// the file reader's folder rule. Every other field, SaveToFile included, comes from the store.
TEST_F(SettingsStore, ConfigurationFileOverridesTheStore) {
    AppSettings stored = sample();
    stored.SaveToFile = true;
    SaveSettings(stored, startFolder(), fake.host);
    QFile file(configPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("-EmuExe /from/the/file\r\n-RomFolder /file/roms\r\n");
    file.close();

    AppSettings loaded;
    LoadSettings(loaded, startFolder(), fake.host);
    EXPECT_EQ(loaded.EmuExe, QStringLiteral("/from/the/file"));
    EXPECT_EQ(loaded.RomFolder, QStringLiteral("/file/roms/"));
    EXPECT_EQ(loaded.FormWidth, stored.FormWidth);
    EXPECT_TRUE(loaded.SaveToFile);
}

// The start folder's path ends inside a regular file, so the configuration file cannot be created
// there. The store is still saved in full, and a single warning names the full path of the file.
TEST_F(SettingsStore, UnwritableConfigurationFileWarnsNamingItAndTheStoreIsStillSaved) {
    // A start folder that is a file cannot hold the configuration file.
    QFile blocker(startDir.path() + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString badStart = blocker.fileName() + u'/';
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    AppSettings s = sample();
    s.SaveToFile = true;
    SaveSettings(s, badStart, fake.host);
    EXPECT_EQ(fake.store.count(SettingsSection), 14);
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_EQ(fake.dialogs.calls[0].style, host::BoxStyle::OkWarning);
    EXPECT_TRUE(fake.dialogs.calls[0].prompt.contains(badStart + ConfigFileName));
}
