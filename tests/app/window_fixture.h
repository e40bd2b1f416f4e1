#pragma once

// A main window over temporary ROM, snapshot and start folders, with the fake host.

#include "app/window/main_window.h"
#include "identify/rom_identities.h"
#include "support/files.h"
#include "support/picture_wait.h"
#include "support/scripted_host.h"

#include <QAbstractItemView>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

namespace vantro::testing {

/// The texts `view` shows, in order (what its filter lets through).
inline QStringList ShownTexts(const QAbstractItemView& view) {
    QStringList texts;
    const QAbstractItemModel* model = view.model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

/// Keeps the test process's current folder as it was.
struct CurrentFolderGuard {
    QString saved = QDir::currentPath();
    ~CurrentFolderGuard() { QDir::setCurrent(saved); }
};

class WindowTest : public ::testing::Test {
protected:
    CurrentFolderGuard folderGuard;
    QTemporaryDir root;
    DiskHost fake;
    ProgramState state;
    std::unique_ptr<frmVantro> window;

    QString folder(const QString& name) const { return root.path() + u'/' + name + u'/'; }

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* name : {"roms", "snaps", "start", "startup", "emu"})
            QDir(root.path()).mkdir(QString::fromLatin1(name));
        state.settings = AppSettings::Defaults();
        state.settings.RomFolder = folder(QStringLiteral("roms"));
        state.settings.SnapshotFolder = folder(QStringLiteral("snaps"));
        state.settings.StartupFolder = folder(QStringLiteral("startup"));
        state.settings.EmuExe = folder(QStringLiteral("emu")) + QStringLiteral("Emu");
        state.settings.EmuParams = QStringLiteral("-F 2");
        state.startFolder = folder(QStringLiteral("start"));
    }

    void TearDown() override {
        window.reset();
        state.history.reset();
        state.identities.reset(); // stops its check
        EXPECT_TRUE(fake.dialogs.allAnswersUsed());
    }

    void addRoms(const QStringList& names) {
        for (const QString& name : names)
            WriteFile(folder(QStringLiteral("roms")) + name);
    }

    /// Waits until the picture box shows what the last choice or click asked for (it decodes on a
    /// worker thread); false when it did not within 10 s.
    bool waitForPictures() const { return WaitForPictures(*window); }

    void open() {
        window.reset();                     // before the services it reads are made afresh
        MakeGameServices(state, fake.host); // as the program's start makes them
        window = std::make_unique<frmVantro>(state, fake.host);
    }

    void openShown() {
        open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->isPlaced(); }));
    }
};

} // namespace vantro::testing
