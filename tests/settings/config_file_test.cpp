// The configuration file: its exact text, the reader's rules and its failures.
#include "common/runtime_error.h"
#include "settings/config_file.h"
#include "support/forked_child.h"
#include "support/sample_settings.h"
#include "support/scripted_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vantro;
using vantro::testing::DiskHost;
using vantro::testing::SampleSettings;

namespace {

QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(VANTRO_FIXTURES "/config/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

} // namespace

// Compares the whole text written for SampleSettings with the stored fixture, so any change in key
// order, padding between key and value, letter case of flag words or line endings makes this test
// fail.
TEST(ConfigFileText, MatchesTheFileByteForByte) {
    EXPECT_EQ(ConfigFileText(SampleSettings()), fixture("written.ini"));
}

// The reader does not take SaveToFile from the text: the rules cases below list a "-SaveToFile
// True" line among the ignored keys, so it stays at the value in the defaults.
TEST(ConfigFileText, ReadsBackEveryFieldButSaveToFile) {
    AppSettings written = SampleSettings();
    written.SaveToFile = true;
    AppSettings read = AppSettings::Defaults();
    ApplyConfigText(ConfigFileText(written), read);
    EXPECT_FALSE(read.SaveToFile);
    // After SaveToFile is checked, it is set to match what was written, so that the comparison
    // that follows covers every other field.
    read.SaveToFile = true;
    EXPECT_EQ(read, written);
}

// Each case applies its text to a fresh copy of the defaults, and its lambda makes the same
// changes to another copy, so a case only has to name the fields its text should change.
TEST(ConfigReader, RulesForLines) {
    const AppSettings base = AppSettings::Defaults();
    const struct {
        const char* name;
        QByteArray text;
        std::function<void(AppSettings&)> expect; // applied to the defaults
    } cases[] = {
        {"comments, blank lines and lines starting with a space are ignored",
         "; comment\r\n\r\n -EmuExe /x\r\nEmuExe /y\r\n", [](AppSettings&) {}},
        {"keys in any letter case", "-eMUeXE /e\r\n-ROMFILENAMEPOS 1\r\n",
         [](AppSettings& s) {
             // The keys are matched without regard to letter case, so "-eMUeXE" still sets EmuExe,
             // and RomFilenamePos goes from 0 to 1.
             s.EmuExe = QStringLiteral("/e");
             s.RomFilenamePos = 1;
         }},
        {"any amount of space between key and value", "-EmuParams      -a   -b   \r\n",
         [](AppSettings& s) { s.EmuParams = QStringLiteral("-a   -b"); }},
        {"unknown keys are ignored", "-SaveToFile True\r\n-Colour red\r\n", [](AppSettings&) {}},
        {"a key given twice takes its last value", "-FormTop 1\r\n-FormTop 2\r\n",
         [](AppSettings& s) { s.FormTop = 2; }},
        {"folders gain their final separator",
         "-RomFolder /r\r\n-SnapshotFolder /s/\r\n-StartupFolder \r\n",
         [](AppSettings& s) {
             // A missing final '/' is added and one already there is kept, so "/r" becomes "/r/"
             // and "/s/" stays the same. An empty value becomes "/" alone.
             s.RomFolder = QStringLiteral("/r/");
             s.SnapshotFolder = QStringLiteral("/s/");
             s.StartupFolder = QStringLiteral("/");
         }},
        {"values with inner spaces are read whole", "-EmuExe /My Emus/Best Emu\r\n",
         [](AppSettings& s) { s.EmuExe = QStringLiteral("/My Emus/Best Emu"); }},
        {"lines ending in LF alone read the same", "-EmuExe /lf\n-ShowStatusBar false\n-FormLeft 7",
         [](AppSettings& s) {
             // The last line has no line ending at all and is still applied, so FormLeft is read
             // as 7.
             s.EmuExe = QStringLiteral("/lf");
             s.ShowStatusBar = false;
             s.FormLeft = 7;
         }},
        {"flags as numbers", "-UseCustomListBox 0\r\n-ShowStatusBar -1\r\n",
         [](AppSettings& s) {
             // Flags also take numbers: 0 reads as false and -1 reads as true.
             s.UseCustomListBox = false;
             s.ShowStatusBar = true;
         }},
    };
    // The name of the case goes into the failure message, because a single loop runs every case.
    for (const auto& c : cases) {
        AppSettings read = base;
        ApplyConfigText(c.text, read);
        AppSettings expected = base;
        c.expect(expected);
        EXPECT_EQ(read, expected) << c.name;
    }
}

TEST(ConfigReader, BadLinesStopTheReadingKeepingWhatCameBefore) {
    const struct {
        QByteArray text;
        // This is the number of the RuntimeError that the bad middle line throws: the key with no
        // value gives 5, "12px" for FormLeft gives 13, and 70000 for RomFilenamePos gives 6.
        int error;
    } cases[] = {
        {"-EmuExe /first\r\n-EmuParams\r\n-EmuExe /never\r\n", 5},
        {"-EmuExe /first\r\n-FormLeft 12px\r\n-EmuExe /never\r\n", 13},
        {"-EmuExe /first\r\n-RomFilenamePos 70000\r\n-EmuExe /never\r\n", 6},
    };
    for (const auto& c : cases) {
        AppSettings read = AppSettings::Defaults();
        try {
            ApplyConfigText(c.text, read);
            // The test only gets here when ApplyConfigText returned without throwing, which every
            // case counts as a failure.
            ADD_FAILURE() << "no error for " << c.text.constData();
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), c.error);
        }
        // The first line was applied before the bad one and the third line was never reached, so
        // EmuExe is "/first" and not "/never".
        EXPECT_EQ(read.EmuExe, QStringLiteral("/first"));
        // The bad line changes nothing: FormLeft keeps its default, and RomFilenamePos stays 0
        // instead of taking any part of 70000.
        EXPECT_EQ(read.FormLeft, AppSettings::Defaults().FormLeft);
        EXPECT_EQ(read.RomFilenamePos, 0);
    }
}

TEST(ConfigReader, ReadErrorsShowTheMessageWithDescriptionAndNumber) {
    DiskHost fake;
    QTemporaryDir dir;
    // The start folder ends in '/', because the code under test joins it directly to
    // ConfigFileName.
    const QString start = dir.path() + u'/';
    QFile::copy(QStringLiteral(VANTRO_FIXTURES "/config/bad_lines.ini"), start + ConfigFileName);
    // The scripted answer is the reply the fake dialogs give to the warning box that the read
    // error raises.
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    AppSettings s = AppSettings::Defaults();
    s.SaveToFile = true;
    // The first line of the fixture is still applied before the box comes up, which the EmuExe
    // check shows.
    ReadConfigFile(ConfigFileName, s, start, fake.host);
    EXPECT_EQ(s.EmuExe, QStringLiteral("/first"));
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_EQ(fake.dialogs.calls[0].style, host::BoxStyle::OkWarning);
    EXPECT_EQ(fake.dialogs.calls[0].title, QStringLiteral("Vantro"));
    // The message shows the error's description, then its number in parentheses, after two CRLF
    // pairs.
    EXPECT_EQ(fake.dialogs.calls[0].prompt,
              QStringLiteral("An unexpected error has accured while reading Vantro.ini please "
                             "contact me at: vantro@example.org\r\n\r\nError Description: "
                             "Invalid procedure call or argument (5)"));
    EXPECT_EQ(fake.store.count(SettingsSection), 0); // a bad file is not a missing one
}

TEST(ConfigReader, AFileThatIsNotAFileToReadGivesTheBoxAtOnce) {
    // A FIFO in the configuration file's place: opening it would wait for a writer for ever.
    QTemporaryDir dir;
    const QString start = dir.path() + u'/';
    // The FIFO sits at the exact path where ReadConfigFile looks for the configuration file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(start + ConfigFileName).constData(), 0644), 0);
    // The check runs in a child process with a limit of .seconds, so an open that blocks on the
    // FIFO cannot hang the whole test run. The lambda returns its problems as a list, and the test
    // expects the report text to be empty.
    const vantro::testing::ChildReport report = vantro::testing::RunInChild(
        [&] {
            DiskHost fake;
            fake.dialogs.answerMessage(host::BoxResult::Ok);
            AppSettings s = AppSettings::Defaults();
            s.SaveToFile = true;
            ReadConfigFile(ConfigFileName, s, start, fake.host);
            QStringList problems;
            if (fake.dialogs.calls.size() != 1)
                return QStringList{QStringLiteral("not exactly one box")};
            const QString prompt = fake.dialogs.calls[0].prompt;
            // The box must name the reason and end with the number 75 in parentheses, in the same
            // form as the read-error message above.
            if (!prompt.contains(QStringLiteral("not a regular file")) ||
                !prompt.endsWith(QStringLiteral(" (75)")))
                problems << QStringLiteral("box: ") + prompt;
            // No store entries may be written, as they would be if the configuration file were
            // missing.
            if (fake.store.count(SettingsSection) != 0)
                problems << QStringLiteral("saved as if the file were missing");
            return problems;
        },
        {.seconds = 10});
    EXPECT_TRUE(report.text.isEmpty()) << report.text.toStdString();
}

TEST(ConfigWriter, WritesThroughALinkAndWarnsOfAReadOnlyFileLeavingIt) {
    // As the user nobody, since root may write a read-only file.
    QTemporaryDir dir;
    const QString start = dir.path() + u'/';
    const QByteArray config = QFile::encodeName(start + ConfigFileName);
    // When the test runs as root, the temporary folder is given to nobody, so the child can still
    // create files in it after it drops to that user.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), vantro::testing::Nobody,
                          vantro::testing::Nobody),
                  0);
    }
    // With .asNobody, the child runs as nobody. report.skipped is set when that cannot be done,
    // and the test is then skipped and not failed.
    const vantro::testing::ChildReport report = vantro::testing::RunInChild(
        [&] {
            QStringList problems;
            // An unreadable file gives "(none)", which never equals a real configuration text, so
            // a file that is missing counts as a mismatch.
            const auto contentOf = [](const QString& path) {
                QFile file(path);
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
            };
            AppSettings s = SampleSettings();
            s.SaveToFile = true;

            // A link: the file it names is written, and the link stays.
            QDir(dir.path()).mkdir(QStringLiteral("shared"));
            ::symlink("shared/Vantro.ini", config.constData());
            {
                DiskHost fake;
                // With SaveToFile set, SaveSettings writes through the link. The target in shared/
                // must get the full text, and the link itself must stay a link.
                SaveSettings(s, start, fake.host);
                if (!fake.dialogs.calls.empty())
                    problems << QStringLiteral("link: a box: ") + fake.dialogs.calls[0].prompt;
                if (contentOf(start + QStringLiteral("shared/Vantro.ini")) != ConfigFileText(s))
                    problems << QStringLiteral("link: the linked file was not written");
                if (!QFileInfo(start + ConfigFileName).isSymLink())
                    problems << QStringLiteral("link: replaced by a plain file");
            }

            // A read-only file: the warning with the reason, and the file as it was.
            ::unlink(config.constData());
            // A plain file with one known line replaces the link and is made read-only for
            // everyone. As nobody, writing to it must fail with a permission error.
            QFile file(start + ConfigFileName);
            file.open(QIODevice::WriteOnly);
            file.write("-EmuExe /kept\r\n");
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
            {
                DiskHost fake;
                fake.dialogs.answerMessage(host::BoxResult::Ok);
                SaveSettings(s, start, fake.host);
                // Only the start of the message is fixed: the full path, a colon, two CRLF pairs
                // and the reason. Whatever comes after the reason is left open.
                const QString expected =
                    QStringLiteral("Vantro could not write the configuration file ") + start +
                    ConfigFileName + QStringLiteral(":\r\n\r\nPermission denied: ");
                if (fake.dialogs.calls.size() != 1 ||
                    !fake.dialogs.calls[0].prompt.startsWith(expected))
                    problems << QStringLiteral("read-only: not the one warning expected");
                if (contentOf(start + ConfigFileName) != "-EmuExe /kept\r\n")
                    problems << QStringLiteral("read-only: the file was changed");
                // The store is still saved with all 14 entries, even though the file could not be
                // written.
                if (fake.store.count(SettingsSection) != 14)
                    problems << QStringLiteral("read-only: the store was not saved");
            }
            return problems;
        },
        {.asNobody = true, .seconds = 30});
    if (report.skipped)
        GTEST_SKIP() << report.text.toStdString();
    EXPECT_TRUE(report.text.isEmpty()) << report.text.toStdString();
}

TEST(ConfigReader, CarriesBytesThatAreNotUtf8Unchanged) {
    // A folder name from an old Latin-1 archive must survive a read and a write.
    const QByteArray line = "-RomFolder        /roms/\xE9t\xE9/\r\n";
    AppSettings s = AppSettings::Defaults();
    ApplyConfigText(line, s);
    EXPECT_TRUE(ConfigFileText(s).contains(line));
}
