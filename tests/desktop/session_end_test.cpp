// The end of the desktop session closes the program as its close box does: SIGTERM (logging
// out, `systemctl --user stop`), SIGHUP (its terminal closed) and SIGINT (Ctrl+C) store what the
// shutdown stores, once, and the program exits with status 0. The real program is started as a
// user starts it, over temporary configuration, home and start folders; the boxes it opens by
// itself (at start-up, and the shutdown's own) are tried there. The dialogs and boxes that a user
// opens in the window are tried in this process, with the real windows.

#include "app/base/twips.h"
#include "app/dialogs/native_dialogs.h"
#include "app/run/close_at_session_end.h"
#include "host/session_end_signals.h"
#include "support/catches_signal.h"
#include "support/posix_host_only.h"
#include "support/program_process.h"
#include "support/real_program.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <array>
#include <csignal>
#include <vector>

#include <sys/inotify.h>

namespace vantro {
namespace {

using namespace Qt::StringLiterals;
using namespace vantro::testing;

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
class RealProgram : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString configFolder;
    QString storeFile;

    void SetUp() override {
        VANTRO_NEEDS_POSIX_HOST(Signals); // every case sends the program signals
        ASSERT_TRUE(root.isValid());
        for (const char* name : {"config/Vantro", "home", "start", "roms"})
            MakeFolder(root.filePath(QString::fromLatin1(name)));
        for (const QString& name : RomFiles)
            WriteFile(root.filePath(u"roms/"_s + name));
        configFolder = root.filePath(u"config/Vantro"_s);
        storeFile = configFolder + u"/Vantro.conf"_s;
        QSettings seed(storeFile, QSettings::IniFormat);
        seed.setValue(u"Settings/RomFolder"_s, root.filePath(u"roms/"_s));
        seed.sync();
        ASSERT_EQ(seed.status(), QSettings::NoError);
    }

    /// Starts the program as a user starts it, from the start folder.
    void start(QProcess& program) const {
        testing::StartProgram(program, testing::ProgramEnvironment(root),
                              root.filePath(u"start"_s));
    }
};

class SignalToProgram : public RealProgram, public ::testing::WithParamInterface<SignalCase> {};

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

// ---- Boxes the real program opens by itself -------------------------------------------------

/// The processor time `pid` has used so far, in clock ticks; -1 when it is gone.
qint64 processorTicks(qint64 pid) {
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields[11].toLongLong() + fields[12].toLongLong(); // utime, stime
}

/// True when the main thread of `pid` waits in poll() or ppoll(), as an event loop waits.
bool waitsInEventLoop(qint64 pid) {
    QFile syscall(u"/proc/%1/syscall"_s.arg(pid));
    if (!syscall.open(QIODevice::ReadOnly))
        return false;
    const QByteArray number = syscall.readAll().split(' ').value(0);
    return number == "7" || number == "271"; // poll, ppoll on x86-64
}

/// Waits until `pid` waits on its user: its main thread in its event loop and no processor time
/// used for a quarter of a second. False when it ended or did not come to rest in ten seconds.
bool waitsOnTheUser(qint64 pid) {
    const QDeadlineTimer deadline(10'000);
    qint64 ticks = -2;
    QElapsedTimer still;
    while (!deadline.hasExpired()) {
        const qint64 now = processorTicks(pid);
        if (now < 0)
            return false;
        if (now != ticks || !waitsInEventLoop(pid)) {
            ticks = now;
            still.start();
        } else if (still.hasExpired(250)) {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

/// The processes whose parent is `pid`.
QStringList childrenOf(qint64 pid) {
    QStringList children;
    QDirIterator processes(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        QFile stat(processes.next() + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == pid)
            children << QString::fromLatin1(line.left(line.indexOf(')') + 1));
    }
    return children;
}

/// Whether the store file can be written: for the shutdown's warning, it cannot.
void makeUnwritable(const QString& folder, bool unwritable) {
    if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(
            folder, unwritable ? QFile::ReadOwner | QFile::ExeOwner
                               : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        return;
    }
    // The superuser writes into any folder whose permissions forbid it, not into an immutable one.
    ASSERT_EQ(QProcess::execute(u"chattr"_s, {unwritable ? u"+i"_s : u"-i"_s, folder}), 0)
        << "chattr could not make the configuration folder (im)mutable";
}

enum class Moment {
    PathNotFound,        ///< the start-up box of a ROM folder that is not there
    FileCountExceedsMax, ///< the start-up box of a folder with more ROMs than titles
    ShutdownWarning,     ///< the shutdown's box of a store that cannot be written
};

struct MomentCase {
    const char* name;
    Moment moment;
    int signalNumber;
    int sends; ///< how many times, one right after the other, while the box is open
};

void PrintTo(const MomentCase& c, std::ostream* out) {
    *out << c.name;
}

class SignalDuringABox : public RealProgram, public ::testing::WithParamInterface<MomentCase> {
protected:
    bool unwritable = false;

    void TearDown() override {
        if (unwritable)
            makeUnwritable(configFolder, false);
    }
};

// At start-up the user has changed nothing: the program ends at once and writes nothing. The
// shutdown's warning (opened by a first SIGTERM) is closed by the next signal, and the program
// ends; the store it could not write stays as it was.
TEST_P(SignalDuringABox, EndsTheProgramWithStatusZeroAndLeavesTheStoreAsTheShutdownLeftIt) {
    const MomentCase& c = GetParam();
    switch (c.moment) {
    case Moment::PathNotFound: {
        QSettings seed(storeFile, QSettings::IniFormat);
        seed.setValue(u"Settings/RomFolder"_s, root.filePath(u"not-plugged-in/"_s));
        break;
    }
    case Moment::FileCountExceedsMax:
        for (int i = 0; i <= CaptionTableSize; ++i)
            WriteFile(root.filePath(u"roms/more%1.nes"_s.arg(i)));
        break;
    case Moment::ShutdownWarning:
        unwritable = true;
        makeUnwritable(configFolder, true);
        break;
    }
    QFile seeded(storeFile);
    ASSERT_TRUE(seeded.open(QIODevice::ReadOnly));
    const QByteArray stored = seeded.readAll();
    seeded.close();
    const SaveCounter counter(configFolder, u"Vantro.conf"_s);

    QProcess program;
    start(program);
    const qint64 pid = program.processId();
    if (c.moment == Moment::ShutdownWarning) {
        // The window shown and at rest; then the session ends and the shutdown warns.
        ASSERT_TRUE(waitsOnTheUser(pid)) << "the window did not come to rest";
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    }
    ASSERT_TRUE(waitsOnTheUser(pid)) << "no box waits on the user";
    for (int i = 0; i < c.sends; ++i)
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), c.signalNumber), 0);

    const bool finished = program.waitForFinished(10'000);
    if (!finished) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_TRUE(finished) << "still waiting on the user";
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit)
        << "ended by signal " << program.exitCode() << "\n"
        << errors;
    EXPECT_EQ(program.exitCode(), 0) << errors;
    EXPECT_EQ(childrenOf(pid), QStringList()) << "processes left behind";
    EXPECT_EQ(counter.saves(), 0);
    ASSERT_TRUE(seeded.open(QIODevice::ReadOnly));
    EXPECT_EQ(seeded.readAll(), stored) << "the store changed";
}

INSTANTIATE_TEST_SUITE_P(
    SessionEnd, SignalDuringABox,
    ::testing::Values(
        MomentCase{"PathNotFound_SIGTERM", Moment::PathNotFound, SIGTERM, 1},
        MomentCase{"PathNotFound_SIGHUP", Moment::PathNotFound, SIGHUP, 1},
        MomentCase{"PathNotFound_SIGINT", Moment::PathNotFound, SIGINT, 1},
        MomentCase{"FileCountExceedsMax_SIGTERM", Moment::FileCountExceedsMax, SIGTERM, 1},
        MomentCase{"FileCountExceedsMax_SIGHUP", Moment::FileCountExceedsMax, SIGHUP, 1},
        MomentCase{"FileCountExceedsMax_SIGINT", Moment::FileCountExceedsMax, SIGINT, 1},
        MomentCase{"ShutdownWarning_SIGTERM", Moment::ShutdownWarning, SIGTERM, 1},
        MomentCase{"ShutdownWarning_SIGHUP", Moment::ShutdownWarning, SIGHUP, 1},
        MomentCase{"ShutdownWarning_SIGINT", Moment::ShutdownWarning, SIGINT, 1},
        MomentCase{"ShutdownWarning_two_SIGTERMs", Moment::ShutdownWarning, SIGTERM, 2}),
    [](const ::testing::TestParamInfo<MomentCase>& info) { return std::string(info.param.name); });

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

/// Process starts that fail with an unexpected error when told to, and that note an end at
/// once instead of ending this process.
class ScriptedProcesses final : public host::Processes {
public:
    bool startFails = false; ///< every start throws an unexpected error
    bool endedAtOnce = false;

    std::optional<QString> startDetached(const QString&, const QStringList&,
                                         const QString&) override {
        if (startFails)
            throw RuntimeError::withNumber(ErrorNumber::InvalidProcedureCall);
        return std::nullopt;
    }
    void endAtOnce() override { endedAtOnce = true; }
};

using Opener = void (*)(frmVantro&);

/// The commands that open what is open when the session ends.
namespace open {
void settings(frmVantro& w) {
    w.mnuOptionsVantroSettings->trigger();
}
void about(frmVantro& w) {
    w.mnuHelpAbout->trigger();
}
void chooseFirstTitle(frmVantro& w) {
    w.lstRomFiles->setCurrentIndex(w.lstRomFiles->model()->index(0, 0));
}
/// The launch of a ROM whose emulator cannot be started for an unexpected reason: "Error!".
void launch(frmVantro& w) {
    chooseFirstTitle(w);
    w.LaunchCommand();
}
void editTitle(frmVantro& w) {
    chooseFirstTitle(w);
    w.romList->EditTitle();
}
} // namespace open

struct DialogCase {
    const char* name;
    Opener command; ///< opens the dialog or box; none: the close box
    bool browse;    ///< then the settings dialog's folder browser is opened over it
    bool failSave;  ///< the store cannot be written: the shutdown shows a warning
    int opened;     ///< the dialogs and boxes opened in all; 0: the first is "Error!"
    int signalNumber = SIGTERM;
    bool failStart = false; ///< the emulator's start fails with an unexpected error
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
    host::NativeFileSystem files;
    ScriptedProcesses processes;
    NativeDialogs dialogs;
    host::Host host{store, files, processes, dialogs};
    ProgramState state;
    std::unique_ptr<frmVantro> window;

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* name : {"start", "roms"})
            ASSERT_TRUE(QDir(root.path()).mkdir(QString::fromLatin1(name)));
        for (const QString& name : RomFiles)
            WriteFile(root.filePath(u"roms/"_s + name));
        store.inner.committed.insert({SettingsSection, u"RomFolder"_s}, root.filePath(u"roms/"_s));
        ASSERT_TRUE(QDir::setCurrent(root.filePath(u"start"_s)));
        window = Main(state, host);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->isPlaced(); }));
        // As main() does; the toolkit-only host catches no signal.
        ASSERT_EQ(host::SessionEndSignals::install(), !QtOnlyHost);
    }

    void TearDown() override {
        // A signal the test sent may still wait for the signal thread, which a busy machine may
        // not have run yet: it must be taken under the handler, not under the default action.
        for (int tries = 0; tries < 400 && anySessionEndSignalPending(); ++tries)
            QThread::msleep(5);
        // A signal taken in but not yet read (the second of two, say) would otherwise end the
        // next case as soon as it starts reading: read and drop it here.
        {
            const host::SessionEndSignals drain;
            QTest::qWait(50);
        }
        // Ctrl+C ends the test program again.
        for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT})
            ::signal(signalNumber, SIG_DFL);
    }

    /// The texts of the title list, in its order.
    QStringList titles() const {
        QStringList items;
        for (int i = 0; i < window->lstRomFiles->count(); ++i)
            items << window->lstRomFiles->itemText(i);
        return items;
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
    VANTRO_NEEDS_POSIX_HOST(Signals);
    const DialogCase& c = GetParam();
    CloseAtSessionEnd ending(*window);
    host::SessionEndSignals caught;
    QObject::connect(&caught, &host::SessionEndSignals::received, &ending,
                     &CloseAtSessionEnd::request);
    store.inner.failCommit = c.failSave;
    processes.startFails = c.failStart;
    const QStringList titlesBefore = titles();

    // Each dialog or box as it opens; the settings dialog's "..." opens the browser over it.
    // Then the session ends, twice, and a box that opens later is closed as its close box does.
    std::vector<QPointer<QWidget>> opened;
    QStringList openedTitles;
    QTimer driver;
    driver.setInterval(10);
    driver.callOnTimeout([&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || (!opened.empty() && opened.back() == modal))
            return;
        opened.emplace_back(modal);
        openedTitles << modal->windowTitle();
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
            ASSERT_EQ(::kill(::getpid(), c.signalNumber), 0);
            ASSERT_EQ(::kill(::getpid(), c.signalNumber), 0);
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
            c.command(*window);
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
    if (c.opened > 0)
        EXPECT_EQ(static_cast<int>(opened.size()), c.opened);
    else
        EXPECT_EQ(openedTitles.value(0), u"Error!"_s);
    EXPECT_FALSE(processes.endedAtOnce) << "a quit-now answer was taken for the session end";
    EXPECT_EQ(store.commitCalls, 1) << "the shutdown runs once";
    EXPECT_EQ(stillOpenAtClose, std::vector<int>{0});
    if (c.command != nullptr) {
        EXPECT_EQ(store.inner.commits, 1);
        // Closed, the settings dialog changed nothing, nor did the input box.
        EXPECT_EQ(store.inner.value(SettingsSection, u"RomFolder"_s), root.filePath(u"roms/"_s));
        EXPECT_EQ(titles(), titlesBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SessionEnd, OpenWhenTheSessionEnds,
    ::testing::Values(
        DialogCase{"SettingsDialog", open::settings, false, false, 1},
        DialogCase{"SettingsDialog_SIGHUP", open::settings, false, false, 1, SIGHUP},
        DialogCase{"SettingsDialog_SIGINT", open::settings, false, false, 1, SIGINT},
        DialogCase{"AboutBox", open::about, false, false, 1},
        DialogCase{"FolderBrowserOverTheSettingsDialog", open::settings, true, false, 2},
        // The close box was used, and the store could not be written: the session ends while
        // the shutdown's warning is open.
        DialogCase{"WarningOfTheShutdown", nullptr, false, true, 1},
        // Closed by the session end, the launch's "Error!" box leaves the launch instead of
        // ending the program at once (its Cancel); the launch's "select a file" box that may
        // follow is closed too.
        DialogCase{"ErrorBoxOfTheLaunch_SIGTERM", open::launch, false, false, 0, SIGTERM, true},
        DialogCase{"ErrorBoxOfTheLaunch_SIGHUP", open::launch, false, false, 0, SIGHUP, true},
        DialogCase{"ErrorBoxOfTheLaunch_SIGINT", open::launch, false, false, 0, SIGINT, true},
        DialogCase{"InputBoxOfEditTitle_SIGTERM", open::editTitle, false, false, 1, SIGTERM},
        DialogCase{"InputBoxOfEditTitle_SIGHUP", open::editTitle, false, false, 1, SIGHUP},
        DialogCase{"InputBoxOfEditTitle_SIGINT", open::editTitle, false, false, 1, SIGINT}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// Read before main(): the signals this test program was started with ignored.
const QByteArray IgnoredAtStart = [] {
    QFile status(u"/proc/self/status"_s);
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("SigIgn:"))
                return line.mid(7).trimmed();
    return QByteArray();
}();

// The window's thread has the session-end signals blocked; a program that the desktop starts
// from there for "Open Containing Folder" gets no blocked signal and ignores only what this
// program was started with ignored. The opener is a bash script, which keeps what it is given.
TEST_F(InThisProcess, OpenContainingFolderStartsTheOpenerWithNoSignalBlockedOrIgnored) {
    if (QGuiApplication::platformName() == u"offscreen"_s)
        GTEST_SKIP() << "the offscreen platform opens no folders";
    ASSERT_FALSE(IgnoredAtStart.isEmpty());
    ASSERT_TRUE(QDir(root.path()).mkdir(u"bin"_s));
    const QString opener = root.filePath(u"bin/xdg-open"_s);
    const QString log = root.filePath(u"opener.log"_s);
    {
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // bash passes on to the program it executes the mask and the ignored signals it got.
        script.write("#!/bin/bash\n"
                     "exec grep -E '^Sig(Blk|Ign):' /proc/self/status >\"$VANTRO_OPENER_LOG\"\n");
    }
    ASSERT_TRUE(QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(root.filePath(u"bin"_s)) + ':' + path);
    qputenv("VANTRO_OPENER_LOG", QFile::encodeName(log));

    open::chooseFirstTitle(*window);
    auto* openFolder = window->lstRomFiles->findChild<QAction*>(u"mnuListOpenFolder"_s);
    ASSERT_NE(openFolder, nullptr);
    openFolder->trigger();
    const bool logged = QTest::qWaitFor(
        [&] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("SigIgn:");
        },
        10'000);
    qputenv("PATH", path);
    qunsetenv("VANTRO_OPENER_LOG");
    ASSERT_TRUE(logged) << "the opener did not start";

    QFile status(log);
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    QMap<QByteArray, QByteArray> masks;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (const qsizetype colon = line.indexOf(':'); colon > 0)
            masks.insert(line.left(colon), line.mid(colon + 1).trimmed());
    EXPECT_EQ(masks.value("SigBlk"), "0000000000000000");
    EXPECT_EQ(masks.value("SigIgn"), IgnoredAtStart);
}

// Qt delivers no second close event to a shown window that closed, but it does to one that was
// never shown.
TEST_F(InThisProcess, AWindowClosedTwiceShutsDownOnce) {
    frmVantro unshown(state, host);
    EXPECT_TRUE(unshown.close());
    EXPECT_TRUE(unshown.close());
    EXPECT_EQ(store.commitCalls, 1);
}

} // namespace
} // namespace vantro
