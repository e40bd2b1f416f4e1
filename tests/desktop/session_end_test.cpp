// The end of the desktop session closes the program as its close box does: SIGTERM (logging
// out, `systemctl --user stop`), SIGHUP (its terminal closed) and SIGINT (Ctrl+C) store what the
// shutdown stores, once, and the program exits with status 0. The real program is started as a
// user starts it, over temporary configuration, home and start folders. The dialogs and boxes
// that may be open when the signal comes are tried in this process, with the real windows.

#include "app/qt_dialogs.h"
#include "app/session_end.h"
#include "app/twips.h"
#include "host/session_end_signals.h"
#include "roads/real_program.h"
#include "support/catches_signal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <array>
#include <csignal>
#include <vector>

#include <sys/inotify.h>

namespace vantro::roads {
namespace {

using namespace Qt::StringLiterals;

const QStringList RomFiles = {u"a.nes"_s, u"b.nes"_s, u"c.nes"_s};

/// The keys of the settings record in the store, sorted.
const QStringList SettingsKeys = {u"EmuExe"_s,        u"EmuParams"_s,       u"FilePattern"_s,
                                  u"FormHeight"_s,    u"FormLeft"_s,        u"FormTop"_s,
                                  u"FormWidth"_s,     u"RomFilenamePos"_s,  u"RomFolder"_s,
                                  u"SaveToFile"_s,    u"ShowStatusBar"_s,   u"SnapshotFolder"_s,
                                  u"StartupFolder"_s, u"UseCustomListBox"_s};

/// Counts the saves of one file in a folder: each save renames a finished temporary file over it.
class SaveCounter {
public:
    SaveCounter(const QString& folder, QString fileName)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_fileName(std::move(fileName)) {
        EXPECT_GE(m_fd, 0);
        EXPECT_GE(::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO), 0);
    }
    ~SaveCounter() { ::close(m_fd); }
    SaveCounter(const SaveCounter&) = delete;
    SaveCounter& operator=(const SaveCounter&) = delete;

    /// The saves since the last call.
    int saves() const {
        int count = 0;
        alignas(inotify_event) std::array<char, 4096> buffer{};
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer.data(), buffer.size());
            if (length <= 0)
                return count;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                if (event->len > 0 && QFile::decodeName(event->name) == m_fileName)
                    ++count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    QString m_fileName;
};

struct SignalCase {
    const char* name;
    int signalNumber;
    int sends;   ///< how many times, one right after the other
    int afterMs; ///< how long after the program catches the signal it is sent
};

void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << c.name;
}

/// The real program over temporary configuration, home, start and ROM folders; the store holds
/// the ROM folder.
class SignalToProgram : public ::testing::TestWithParam<SignalCase> {
protected:
    QTemporaryDir root;
    QString configFolder;
    QString storeFile;

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* name : {"config/Vantro", "home", "start", "roms"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(name)));
        for (const QString& name : RomFiles)
            makeFile(QFile::encodeName(root.filePath(u"roms/"_s + name)));
        configFolder = root.filePath(u"config/Vantro"_s);
        storeFile = configFolder + u"/Vantro.conf"_s;
        QSettings seed(storeFile, QSettings::IniFormat);
        seed.setValue(u"Settings/RomFolder"_s, root.filePath(u"roms/"_s));
        seed.sync();
        ASSERT_EQ(seed.status(), QSettings::NoError);
    }

    /// Starts the program with the three signals at their defaults, whatever this test was
    /// started with (a background job starts with SIGINT ignored).
    void start(QProcess& program) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_s, root.filePath(u"config"_s));
        environment.insert(u"HOME"_s, root.filePath(u"home"_s));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(root.filePath(u"start"_s));
        program.setChildProcessModifier([] {
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT})
                ::signal(signalNumber, SIG_DFL);
        });
        program.start(QStringLiteral(VANTRO_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10'000)) << program.errorString().toStdString();
    }
};

TEST_P(SignalToProgram, StoresWhatTheCloseBoxStoresOnceAndExitsWithStatusZero) {
    const SignalCase& c = GetParam();
    const SaveCounter counter(configFolder, u"Vantro.conf"_s);
    QProcess program;
    start(program);
    const QDeadlineTimer ready(10'000);
    while (!testing::CatchesSignal(program.processId(), c.signalNumber) && !ready.hasExpired())
        QThread::msleep(5);
    EXPECT_TRUE(testing::CatchesSignal(program.processId(), c.signalNumber))
        << "the program does not catch it";
    QThread::msleep(static_cast<unsigned long>(c.afterMs));
    for (int i = 0; i < c.sends; ++i)
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), c.signalNumber), 0);

    ASSERT_TRUE(program.waitForFinished(20'000)) << "still running";
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit)
        << "ended by signal " << program.exitCode() << "\n"
        << errors;
    EXPECT_EQ(program.exitCode(), 0) << errors;
    EXPECT_EQ(counter.saves(), 1) << "the shutdown saves once";

    const auto settings = storedSection(storeFile, SettingsSection);
    EXPECT_EQ(settings.keys(), SettingsKeys);
    // The default outer size, as the close box stores it on every platform.
    EXPECT_NEAR(settings.value(u"FormWidth"_s).toInt(), 7410, TwipsPerPixel);
    EXPECT_NEAR(settings.value(u"FormHeight"_s).toInt(), 5130, TwipsPerPixel);
    // The title view made a title for every ROM file at the start: the titles are stored.
    const auto titles = storedSection(storeFile, CustomCaptionsSection);
    EXPECT_EQ(titles.keys(), RomFiles);
    for (auto it = titles.cbegin(); it != titles.cend(); ++it)
        EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
}

// At once: the program is still starting (the window being shown and framed), so the signal
// waits for the event loop and for the window to be placed. Later: the program idles in its loop.
INSTANTIATE_TEST_SUITE_P(SessionEnd, SignalToProgram,
                         ::testing::Values(SignalCase{"SIGTERM_at_once", SIGTERM, 1, 0},
                                           SignalCase{"SIGHUP_at_once", SIGHUP, 1, 0},
                                           SignalCase{"SIGINT_at_once", SIGINT, 1, 0},
                                           SignalCase{"SIGTERM_later", SIGTERM, 1, 1000},
                                           SignalCase{"SIGHUP_later", SIGHUP, 1, 1000},
                                           SignalCase{"SIGINT_later", SIGINT, 1, 1000},
                                           SignalCase{"two_SIGTERMs_at_once", SIGTERM, 2, 0},
                                           SignalCase{"two_SIGTERMs_later", SIGTERM, 2, 1000}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Dialogs and boxes open when the session ends (in this process) ---------------------------

/// A store that counts its commits (failed ones too): the shutdown commits once each time it
/// runs.
class CountingStore final : public host::SettingsStore {
public:
    testing::FakeStore inner;
    int commitCalls = 0;

    void checkReadable() override { inner.checkReadable(); }
    QString read(const QString& section, const QString& key, const QString& fallback) override {
        return inner.read(section, key, fallback);
    }
    void write(const QString& section, const QString& key, const QString& value) override {
        inner.write(section, key, value);
    }
    void commit() override {
        ++commitCalls;
        inner.commit();
    }
    QString location() const override { return inner.location(); }
};

/// Runs `onClose` when `window` gets a close event.
class CloseWatch final : public QObject {
public:
    CloseWatch(QWidget& window, std::function<void()> onClose) : m_onClose(std::move(onClose)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close)
            m_onClose();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClose;
};

struct DialogCase {
    const char* name;
    QAction* frmVantro::*command; ///< the menu command that opens the dialog; none: the close box
    bool browse;                  ///< then the settings dialog's folder browser is opened over it
    bool failSave;                ///< the store cannot be written: the shutdown shows a warning
    int opened;                   ///< the dialogs and boxes opened in all
};

void PrintTo(const DialogCase& c, std::ostream* out) {
    *out << c.name;
}

/// The real main window, dialogs and boxes, over the real ROM folder and a store in memory.
class InThisProcess : public ::testing::Test {
protected:
    ProcessGuard guard;
    QTemporaryDir root;
    CountingStore store;
    host::PosixFileSystem files;
    testing::FakeProcesses processes;
    QtDialogs dialogs;
    host::Host host{store, files, processes, dialogs};
    ProgramState state;
    std::unique_ptr<frmVantro> window;

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* name : {"start", "roms"})
            ASSERT_TRUE(QDir(root.path()).mkdir(QString::fromLatin1(name)));
        for (const QString& name : RomFiles)
            makeFile(QFile::encodeName(root.filePath(u"roms/"_s + name)));
        store.inner.committed.insert({SettingsSection, u"RomFolder"_s}, root.filePath(u"roms/"_s));
        ASSERT_TRUE(QDir::setCurrent(root.filePath(u"start"_s)));
        window = Main(state, host);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->isPlaced(); }));
        ASSERT_TRUE(host::SessionEndSignals::install());
    }

    void TearDown() override {
        // A signal the test sent may still wait for the signal thread, which a busy machine may
        // not have run yet: it must be taken under the handler, not under the default action.
        for (int tries = 0; tries < 400 && anySessionEndSignalPending(); ++tries)
            QThread::msleep(5);
        // Ctrl+C ends the test program again.
        for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT})
            ::signal(signalNumber, SIG_DFL);
    }

    static bool anySessionEndSignalPending() {
        sigset_t pending;
        sigemptyset(&pending);
        ::sigpending(&pending);
        return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGHUP) == 1 ||
               sigismember(&pending, SIGINT) == 1;
    }
};

class OpenWhenTheSessionEnds : public InThisProcess,
                               public ::testing::WithParamInterface<DialogCase> {};

TEST_P(OpenWhenTheSessionEnds, AreClosedAsTheirCloseBoxesCloseThemThenTheShutdownRunsOnce) {
    const DialogCase& c = GetParam();
    SessionEnd ending(*window);
    host::SessionEndSignals caught;
    QObject::connect(&caught, &host::SessionEndSignals::received, &ending, &SessionEnd::request);
    store.inner.failCommit = c.failSave;

    // Each dialog or box as it opens; the settings dialog's "..." opens the browser over it.
    // Then the session ends, twice, and a box that opens later is closed as its close box does.
    std::vector<QPointer<QWidget>> opened;
    QTimer driver;
    driver.setInterval(10);
    driver.callOnTimeout([&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || (!opened.empty() && opened.back() == modal))
            return;
        opened.emplace_back(modal);
        if (opened.size() > 1 && !c.browse) {
            modal->close();
            return;
        }
        if (c.browse && opened.size() == 1) {
            auto* choose = modal->findChild<QPushButton*>(u"cmdChooseFolder0"_s);
            ASSERT_NE(choose, nullptr);
            QTimer::singleShot(0, choose, &QAbstractButton::click);
            return;
        }
        if (!ending.requested()) {
            ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
            ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        }
    });
    driver.start();

    // When the window gets its close event, the dialogs' exec() calls have returned: nothing of
    // theirs runs after the shutdown.
    std::vector<int> stillOpenAtClose;
    const CloseWatch watch(*window, [&] {
        stillOpenAtClose.push_back(static_cast<int>(std::count_if(
            opened.cbegin(), opened.cend(), [](const auto& w) { return !w.isNull(); })));
    });

    // The program's event loop, as main() runs it; the closing ends it.
    QTimer::singleShot(0, window.get(), [&] {
        if (c.command != nullptr)
            (window.get()->*c.command)->trigger();
        else
            window->close();
    });
    bool tooLong = false;
    QTimer limit;
    limit.setSingleShot(true);
    limit.callOnTimeout([&] {
        tooLong = true;
        QCoreApplication::exit(1);
    });
    limit.start(20'000);
    const int status = QApplication::exec();
    ASSERT_FALSE(tooLong) << "the event loop did not end";

    EXPECT_EQ(status, 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(static_cast<int>(opened.size()), c.opened);
    EXPECT_EQ(store.commitCalls, 1) << "the shutdown runs once";
    EXPECT_EQ(stillOpenAtClose, std::vector<int>{0});
    if (c.command != nullptr) {
        EXPECT_EQ(store.inner.commits, 1);
        // Closed, the settings dialog changed nothing.
        EXPECT_EQ(store.inner.value(SettingsSection, u"RomFolder"_s), root.filePath(u"roms/"_s));
    }
}

INSTANTIATE_TEST_SUITE_P(
    SessionEnd, OpenWhenTheSessionEnds,
    ::testing::Values(DialogCase{"SettingsDialog", &frmVantro::mnuOptionsVantroSettings, false,
                                 false, 1},
                      DialogCase{"AboutBox", &frmVantro::mnuHelpAbout, false, false, 1},
                      DialogCase{"FolderBrowserOverTheSettingsDialog",
                                 &frmVantro::mnuOptionsVantroSettings, true, false, 2},
                      // The close box was used, and the store could not be written: the session
                      // ends while the shutdown's warning is open.
                      DialogCase{"WarningOfTheShutdown", nullptr, false, true, 1}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// Qt delivers no second close event to a shown window that closed, but it does to one that was
// never shown.
TEST_F(InThisProcess, AWindowClosedTwiceShutsDownOnce) {
    frmVantro unshown(state, host);
    EXPECT_TRUE(unshown.close());
    EXPECT_TRUE(unshown.close());
    EXPECT_EQ(store.commitCalls, 1);
}

} // namespace
} // namespace vantro::roads
