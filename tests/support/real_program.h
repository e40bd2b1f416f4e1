#pragma once

// The program as a user runs it, for the whole-road and robustness tests: the real settings store
// on a temporary file, the real folders and files, real process starts (of the fake emulator) and
// the real windows under the offscreen platform. Only the boxes are scripted.

#include "app/run/start_up.h"
#include "app/window/main_window.h"
#include "host/native_file_system.h"
#include "host/native_processes.h"
#include "host/native_settings_store.h"
#include "host/settings_key_escape.h"
#include "support/files.h"
#include "support/picture_wait.h"
#include "support/scripted_host.h"

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <optional>

#include <gtest/gtest.h>

/// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace vantro::testing {

/// Puts the current folder and HOME back as they were.
class ProcessGuard {
public:
    ProcessGuard() = default;
    ProcessGuard(const ProcessGuard&) = delete;
    ProcessGuard& operator=(const ProcessGuard&) = delete;
    ~ProcessGuard() {
        QDir::setCurrent(m_folder);
        qputenv("HOME", m_home);
    }

private:
    QString m_folder = QDir::currentPath();
    QByteArray m_home = qgetenv("HOME");
};

/// Real process starts that also note the current folder at each start. Ending the program at
/// once throws instead, so that a test sees it and goes on.
class WatchedProcesses final : public host::Processes {
public:
    QStringList currentFolders; ///< the current folder at each start

    std::optional<QString> startDetached(const QString& program, const QStringList& arguments,
                                         const QString& workingFolder) override {
        currentFolders << QDir::currentPath();
        return m_real.startDetached(program, arguments, workingFolder);
    }
    [[noreturn]] void endAtOnce() override { throw ProgramEnded{}; }

private:
    host::NativeProcesses m_real;
};

/// One run of the program over the store file `storeFile`.
struct ProgramRun {
    explicit ProgramRun(const QString& storeFile) : store(storeFile) {}
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    host::NativeSettingsStore store;
    host::NativeFileSystem files;
    WatchedProcesses processes;
    FakeDialogs dialogs;
    host::Host host{store, files, processes, dialogs};
    ProgramState state;
    std::unique_ptr<frmVantro> window;

    /// Starts the program with `startFolder` current and waits until its window is on screen
    /// and placed by its outer geometry.
    void start(const QString& startFolder) {
        ASSERT_TRUE(QDir::setCurrent(startFolder)) << startFolder.toStdString();
        window = Main(state, host);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->isPlaced(); }));
    }

    /// Closes the main window, which runs the shutdown.
    void close() {
        window->close();
        window.reset();
    }

    /// The texts of the title list, in its order.
    QStringList titles() const {
        QStringList items;
        for (int i = 0; i < window->lstRomFiles->count(); ++i)
            items << window->lstRomFiles->itemText(i);
        return items;
    }

    /// The row of `title` in the title list, or -1.
    int titleRow(const QString& title) const { return titles().indexOf(title); }

    /// Chooses `title` in the title list with a click.
    void clickTitle(const QString& title) {
        const int row = titleRow(title);
        ASSERT_GE(row, 0) << title.toStdString();
        const QModelIndex item = window->lstRomFiles->model()->index(row, 0);
        window->lstRomFiles->scrollTo(item);
        QTest::mouseClick(window->lstRomFiles->viewport(), Qt::LeftButton, {},
                          window->lstRomFiles->visualRect(item).center());
        // Its picture is decoded on a worker: the click is done once the picture is shown.
        ASSERT_TRUE(WaitForPictures(*window));
    }

    /// Double-clicks `title` in the title list, as a user launches it.
    void doubleClickTitle(const QString& title) {
        clickTitle(title);
        const QModelIndex item = window->lstRomFiles->currentIndex();
        QTest::mouseDClick(window->lstRomFiles->viewport(), Qt::LeftButton, {},
                           window->lstRomFiles->visualRect(item).center());
    }
};

/// The values of `section` in the store file, read with a fresh QSettings, keys as the program
/// gave them (file names unescaped).
inline QMap<QString, QString> storedSection(const QString& storeFile, const QString& section) {
    QSettings settings(storeFile, QSettings::IniFormat);
    EXPECT_EQ(settings.status(), QSettings::NoError);
    settings.beginGroup(section);
    QMap<QString, QString> values;
    for (const QString& key : settings.childKeys())
        values.insert(host::UnescapeStoreKey(key), settings.value(key).toString());
    return values;
}

/// Puts `settings` into the store file `storeFile` as a run started in `startFolder` would have
/// left them.
inline void SeedStore(const QString& storeFile, const AppSettings& settings,
                      const QString& startFolder) {
    ProgramRun seed(storeFile);
    SaveSettings(settings, startFolder, seed.host);
    EXPECT_TRUE(seed.dialogs.calls.empty());
}

/// The fake emulator, installed at a path of our choosing, and what it logs.
class FakeEmulator {
public:
    /// Installs the fake emulator at `path`; it logs to `log`.
    FakeEmulator(const QString& path, const QString& log) : m_log(log) {
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QStringLiteral(VANTRO_FIXTURES "/fake_emulator.sh"), path));
        EXPECT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
        qputenv("VANTRO_FAKE_EMU_LOG", QFile::encodeName(log));
    }
    ~FakeEmulator() { qunsetenv("VANTRO_FAKE_EMU_LOG"); }
    FakeEmulator(const FakeEmulator&) = delete;
    FakeEmulator& operator=(const FakeEmulator&) = delete;

    /// Forgets what was logged before.
    void clear() const { QFile::remove(m_log); }

    /// The working folder and the arguments the emulator received, as exact bytes, once it has
    /// logged them; empty when it has not within ten seconds (it runs detached, so its log comes
    /// a little later).
    QByteArrayList received() const {
        const QDeadlineTimer deadline(10'000);
        do {
            QFile file(m_log);
            if (file.open(QIODevice::ReadOnly)) {
                QByteArrayList fields = file.readAll().split('\0');
                fields.removeLast(); // every field ends with a NUL
                return fields;
            }
            QThread::msleep(20);
        } while (!deadline.hasExpired());
        return {};
    }

private:
    QString m_log;
};

} // namespace vantro::testing
