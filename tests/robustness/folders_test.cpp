// Folders that real users have: a ROM folder of 100,000 files, names that are not valid UTF-8 or
// that hold a newline, and a ROM folder the user may not read. The whole program runs over the
// real store, folders and process starts.
#include "support/temp_root.h"

#include "host/error_boxes.h"
#include "host/file_names.h"
#include "support/forked_child.h"
#include "support/posix_host_only.h"

#include <QLabel>
#include <QProcess>

#include <functional>
#include <vector>

#include <cstdio>
#include <ftw.h>
#include <sys/stat.h>

using namespace vantro;
using namespace vantro::testing;

namespace {

/// A ROM of a strange name, as the file system holds it.
struct StrangeName {
    QByteArray bytes; // the name as the file system holds it
    bool notText;     // shown with U+FFFD
    QString title;    // the title the user gives it
};

/// A temporary root with the store file, a start folder and a ROM folder.
class Folders : public TempRootTest {
protected:
    QString start = root + QStringLiteral("/start/");
    QString roms = root + QStringLiteral("/roms/");

    void SetUp() override {
        for (const char* name : {"start", "roms", "emu"})
            MakeFolder(root + u'/' + QString::fromLatin1(name));
    }

    void TearDown() override {
        ::chmod(QFile::encodeName(roms).constData(), 0755); // the root's removal goes through it
        TempRootTest::TearDown();
    }

    /// Puts settings for `romFolder` into the store as a previous run would have left them.
    void seedStore(const QString& romFolder, bool titleView) const {
        AppSettings s = AppSettings::Defaults();
        s.RomFolder = romFolder;
        s.SnapshotFolder = start;
        s.StartupFolder = start;
        s.EmuExe = root + QStringLiteral("/emu/emu.sh");
        s.EmuParams = QStringLiteral("-X");
        s.UseCustomListBox = titleView;
        TempRootTest::seedStore(s, start);
    }

    void strangeNamesRoad(const std::vector<StrangeName>& rows);
};

// ---- 100,000 ROMs ---------------------------------------------------------------------------

/// One ROM folder of 100,000 files (and a file that does not match), made once for the suite.
class BigFolder : public Folders {
protected:
    static constexpr int RomCount = 100'000;
    static inline QTemporaryDir* bigDir = nullptr;

    static QString romName(int i) {
        return QStringLiteral("Game %1.nes").arg(i, 6, 10, QLatin1Char('0'));
    }
    static QString bigFolder() { return bigDir->path() + u'/'; }

    static void SetUpTestSuite() {
        bigDir = new QTemporaryDir;
        const QByteArray folder = QFile::encodeName(bigFolder());
        for (int i = 0; i < RomCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Game %06d.nes", i);
            WriteFile(folder + name);
        }
        WriteFile(folder + "readme.txt");
    }
    static void TearDownTestSuite() {
        delete bigDir;
        bigDir = nullptr;
    }
};

TEST_F(BigFolder, TheFileViewListsAndCountsThemAll) {
    seedStore(bigFolder(), false);
    ProgramRun run(storeFile);
    run.start(start);
    EXPECT_EQ(run.window->panel(QStringLiteral("pRomCount"))->text(),
              QStringLiteral("File Count: 100000"));
    const QStringList items = run.window->flbRomFiles->items().toStringList();
    ASSERT_EQ(items.size(), RomCount);
    EXPECT_EQ(items.first(), romName(0));
    EXPECT_EQ(items.last(), romName(RomCount - 1));
    run.window->flbRomFiles->scrollToBottom();
    EXPECT_FALSE(run.window->grab().isNull()); // the end of the list is drawn
    EXPECT_TRUE(run.dialogs.calls.empty());
    run.close();
}

TEST_F(BigFolder, TheTitleViewSaysItHoldsOnlyAThousandAndShowsTheFirstThousand) {
    seedStore(bigFolder(), true);
    ProgramRun run(storeFile);
    run.dialogs.answerMessage(host::BoxResult::Ok);
    run.start(start);
    ASSERT_EQ(run.dialogs.calls.size(), 1u);
    EXPECT_EQ(run.dialogs.calls[0].title, QStringLiteral("File Count Exceeds Max"));
    EXPECT_EQ(run.dialogs.calls[0].style, host::BoxStyle::OkInformation);
    // The panel counts what the list holds, of all the files listed.
    EXPECT_EQ(run.window->panel(QStringLiteral("pRomCount"))->text(),
              QStringLiteral("File Count: 1000 of 100000"));
    QStringList firstThousand;
    for (int i = 0; i < CaptionTableSize; ++i)
        firstThousand << romName(i);
    EXPECT_EQ(run.titles(), firstThousand);
    run.close();
    EXPECT_EQ(storedSection(storeFile, CustomCaptionsSection).size(), CaptionTableSize);
}

// ---- Names that are not text, or hold a newline ---------------------------------------------

/// The road of StrangeNames...: each of `rows` is listed, given a title, and launched with its
/// exact bytes after a restart.
void Folders::strangeNamesRoad(const std::vector<StrangeName>& rows) {
    const QByteArray romBytes = QFile::encodeName(roms);
    for (const auto& row : rows)
        WriteFile(romBytes + row.bytes);
    seedStore(roms, true);
    const FakeEmulator emulator(root + QStringLiteral("/emu/emu.sh"),
                                root + QStringLiteral("/emulator.log"));

    {
        ProgramRun run(storeFile);
        run.start(start);
        const QStringList names = run.window->flbRomFiles->items().toStringList();
        ASSERT_EQ(names.size(), rows.size());
        for (const auto& row : rows) {
            SCOPED_TRACE(row.title.toStdString());
            // Listed by its exact bytes, and shown with U+FFFD where the bytes are not text.
            const auto name = std::find_if(names.cbegin(), names.cend(), [&](const QString& n) {
                return host::EncodeFileName(n) == row.bytes;
            });
            ASSERT_NE(name, names.cend());
            const QString shown =
                run.window->flbRomFiles->model()
                    ->data(run.window->flbRomFiles->model()->index(int(name - names.cbegin()), 0))
                    .toString();
            EXPECT_EQ(shown.contains(QChar(0xFFFD)), row.notText) << shown.toStdString();
            EXPECT_EQ(run.titles().count(shown), 1) << "the default title is the name as shown";
            // The user gives it a title of its own.
            run.clickTitle(shown);
            run.dialogs.answerInput(row.title);
            QTest::keyClick(run.window->lstRomFiles, Qt::Key_F2);
        }
        run.close();
        EXPECT_EQ(run.dialogs.calls.size(), rows.size()); // the input boxes only
    }

    ProgramRun run(storeFile);
    run.start(start);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title.toStdString());
        const int index = CustomCaptions_SearchIndex(run.state.captions, u"title", row.title);
        ASSERT_GE(index, 0) << "the title did not come back";
        EXPECT_EQ(host::EncodeFileName(run.state.captions[index].FileName), row.bytes);
        emulator.clear();
        run.doubleClickTitle(row.title);
        const QByteArrayList expected = {QFile::encodeName(root + QStringLiteral("/emu")),
                                         romBytes + row.bytes, "-X"};
        EXPECT_EQ(emulator.received(), expected);
    }
    EXPECT_TRUE(run.dialogs.calls.empty());
    run.close();
}

TEST_F(Folders, StrangeNamesAreListedKeepTheirTitlesAndLaunchWithTheirExactBytes) {
    strangeNamesRoad({
        {"Caf\xC3\xA9 (E).nes", false, QStringLiteral("Caf\u00E9 from UTF-8")},
        {"Two\nLines.nes", false, QStringLiteral("Two Lines")},
        {"Back\\slash 100% [!] #1;x=y.nes", false, QStringLiteral("Odd Characters")},
    });
}

TEST_F(Folders, NamesThatAreNotTextAreListedKeepTheirTitlesAndLaunchWithTheirExactBytes) {
    VANTRO_NEEDS_POSIX_HOST(ByteNames);
    strangeNamesRoad({
        {"Caf\xE9 (E).nes", true, QStringLiteral("Caf\u00E9 from Latin-1")},
        {"Caf\xC3\xA9 (E).nes", false, QStringLiteral("Caf\u00E9 from UTF-8")},
        {"\xFF\xFE.nes", true, QStringLiteral("Two stray bytes")},
    });
}

// ---- A ROM folder that cannot be read -------------------------------------------------------

using vantro::testing::Nobody;

/// Gives every file under `path` to nobody.
void giveToNobody(const QByteArray& path) {
    ::nftw(
        path.constData(),
        [](const char* file, const struct stat*, int, FTW*) {
            return ::lchown(file, Nobody, Nobody) == 0 ? 0 : -1;
        },
        16, FTW_PHYS);
}

/// Runs `body` in a child process, which first becomes the user nobody when it is root: root
/// opens every folder whatever its mode, so only a user without that privilege meets "permission
/// denied".
vantro::testing::ChildReport runAsNobody(const std::function<QStringList()>& body) {
    return vantro::testing::RunInChild(body, {.asNobody = true});
}

TEST_F(Folders, ARomFolderThatCannotBeReadAsksAsForAMissingOneAndIgnoreOpensTheWindow) {
    // The set-up meets error 70 (Permission denied) with the Abort/Retry/Ignore box, which names
    // the folder and the reason: Retry lists the folder once it can be read, Ignore opens the
    // window without it, Abort ends the program at once without saving.
    const QByteArray romBytes = QFile::encodeName(roms);
    WriteFile(romBytes + "Locked.nes");
    seedStore(roms, true);
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    if (::geteuid() == 0)
        giveToNobody(QFile::encodeName(root));
    ASSERT_EQ(::chmod(romBytes.constData(), 0), 0);
    qputenv("HOME", QFile::encodeName(start));

    for (const int answer :
         {host::BoxResult::Retry, host::BoxResult::Ignore, host::BoxResult::Abort}) {
        SCOPED_TRACE(answer);
        const vantro::testing::ChildReport report = runAsNobody([&] {
            QStringList problems;
            const auto check = [&](bool ok, const QString& what) {
                if (!ok)
                    problems << what;
            };
            if (::access(romBytes.constData(), R_OK) == 0)
                return QStringList{QStringLiteral("the ROM folder can still be read")};
            QFile storeBefore(storeFile);
            storeBefore.open(QIODevice::ReadOnly);
            const QByteArray stored = storeBefore.readAll();

            ProgramRun run(storeFile);
            run.dialogs.onBox = [&](const vantro::testing::BoxCall&) {
                if (answer == host::BoxResult::Retry)
                    ::chmod(romBytes.constData(), 0755); // the owner lets it be read again
            };
            run.dialogs.answerMessage(answer);
            bool ended = false;
            QDir::setCurrent(start);
            try {
                run.window = Main(run.state, run.host);
            } catch (const vantro::testing::ProgramEnded&) {
                ended = true;
            }
            check(run.dialogs.calls.size() == 1, QStringLiteral("not exactly one box"));
            if (!run.dialogs.calls.empty()) {
                const auto& box = run.dialogs.calls[0];
                check(box.prompt.contains(roms) && box.prompt.contains(u"Permission denied") &&
                          box.prompt.startsWith(u"The ROM folder can not be read"),
                      QStringLiteral("box: ") + box.prompt);
                check(box.style == host::BoxStyle::AbortRetryIgnore, QStringLiteral("box style"));
                check(box.title == QStringLiteral("Path Not Readable"), QStringLiteral("title"));
            }
            if (answer == host::BoxResult::Retry) {
                check(!ended && run.window, QStringLiteral("no window after Retry"));
                if (run.window)
                    check(run.titles() == QStringList{QStringLiteral("Locked.nes")},
                          QStringLiteral("titles: ") + run.titles().join(u','));
            } else if (answer == host::BoxResult::Ignore) {
                check(!ended && run.window && run.window->isVisible(),
                      QStringLiteral("no window after Ignore"));
                if (run.window)
                    check(run.titles().isEmpty(), // the start folder holds no ROMs
                          QStringLiteral("titles: ") + run.titles().join(u','));
            } else {
                check(ended, QStringLiteral("Abort did not end the program"));
                QFile storeAfter(storeFile);
                storeAfter.open(QIODevice::ReadOnly);
                check(storeAfter.readAll() == stored, QStringLiteral("the store changed"));
            }
            return problems;
        });
        if (report.skipped)
            GTEST_SKIP() << report.text.toStdString();
        EXPECT_TRUE(report.text.isEmpty()) << report.text.toStdString();
        ::chmod(romBytes.constData(), 0); // as it was for the next row
    }
}

// ---- A start folder that was removed -------------------------------------------------------

TEST_F(Folders, StartedFromAFolderThatWasRemovedItStartsInTheHomeFolderElseTheRoot) {
    WriteFile(roms + QStringLiteral("Game.nes"));
    seedStore(roms, false);
    const QString home = root + QStringLiteral("/home");
    MakeFolder(home);
    const struct {
        const char* name;
        QString home; // null: no HOME at all
        QString startFolder;
    } rows[] = {
        {"a home folder", home, home + u'/'},
        {"a home folder that does not exist", root + QStringLiteral("/no-home"),
         QStringLiteral("//")},
        {"no home folder named", QString(), QStringLiteral("//")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // In a child, whose current folder can be taken away without harm to the others.
        const vantro::testing::ChildReport report = vantro::testing::RunInChild([&] {
            const QByteArray gone = QFile::encodeName(root + QStringLiteral("/gone"));
            if (::mkdir(gone.constData(), 0755) != 0 || ::chdir(gone.constData()) != 0 ||
                ::rmdir(gone.constData()) != 0)
                return QStringList{QStringLiteral("could not remove the current folder")};
            if (row.home.isNull())
                qunsetenv("HOME");
            else
                qputenv("HOME", QFile::encodeName(row.home));
            QStringList problems;
            ProgramRun run(storeFile);
            try {
                run.window = Main(run.state, run.host);
            } catch (const RuntimeError& error) {
                return QStringList{QStringLiteral("the start failed: ") + error.description()};
            }
            if (run.state.startFolder != row.startFolder)
                problems << QStringLiteral("start folder ") + run.state.startFolder;
            if (QDir::currentPath() != QDir::cleanPath(row.startFolder))
                problems << QStringLiteral("current folder ") + QDir::currentPath();
            const QStringList listed = run.window->flbRomFiles->items().toStringList();
            if (listed != QStringList{QStringLiteral("Game.nes")})
                problems << QStringLiteral("listed: ") + listed.join(u',');
            if (!run.dialogs.calls.empty())
                problems << QStringLiteral("a box: ") + run.dialogs.calls[0].prompt;
            run.close();
            return problems;
        });
        EXPECT_TRUE(report.text.isEmpty()) << report.text.toStdString();
    }
}

TEST_F(Folders, TheProgramStartedFromAFolderThatWasRemovedRunsInTheHomeFolder) {
    // The real program, as a user starts it with "mkdir d; cd d; rmdir ../d; vantro", over a
    // store in a temporary configuration folder. With SaveToFile on, a start that finds no
    // configuration file in its start folder writes one there: that shows where it started.
    const QString home = root + QStringLiteral("/home");
    const QString configHome = root + QStringLiteral("/config-home");
    MakeFolder(home);
    WriteFile(roms + QStringLiteral("Game.nes"));
    {
        AppSettings s = AppSettings::Defaults();
        s.RomFolder = roms;
        s.SnapshotFolder = roms;
        s.StartupFolder = start;
        s.SaveToFile = true;
        SeedStore(configHome + QStringLiteral("/Vantro/Vantro.conf"), s, start);
        ASSERT_FALSE(HasFailure());
    }

    QProcess vantro;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    vantro.setProcessEnvironment(environment);
    vantro.setWorkingDirectory(root);
    vantro.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("mkdir d && cd d && rmdir ../d && exec \"$0\""),
                  QStringLiteral(VANTRO_PROGRAM)});
    ASSERT_TRUE(vantro.waitForStarted(10'000)) << vantro.errorString().toStdString();
    const QString written = home + QStringLiteral("/") + ConfigFileName;
    const QDeadlineTimer deadline(60'000);
    while (!QFile::exists(written) && vantro.state() == QProcess::Running && !deadline.hasExpired())
        vantro.waitForFinished(50);
    EXPECT_EQ(vantro.state(), QProcess::Running)
        << "ended with status " << vantro.exitCode() << ": "
        << vantro.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(written)) << "no configuration file in the home folder";
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/d")));
    vantro.terminate();
    if (!vantro.waitForFinished(10'000)) {
        vantro.kill();
        vantro.waitForFinished(10'000);
    }
}

} // namespace
