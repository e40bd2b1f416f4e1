// The store is never half-written: a writer that saves the settings and 500 titles over and over,
// as the shutdown does, is killed (SIGKILL) at random moments, and after each kill the store file
// holds one whole save. QSettings writes the whole file at each commit, through a temporary file
// that is renamed over the old one, so the unit that must be whole is the file: every key of both
// sections present, and every value from one and the same round (set A or set B).
#include "host/native_settings_store.h"
#include "host/settings_key_escape.h"
#include "store_rounds.h"
#include "support/scripted_host.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <random>

#include <gtest/gtest.h>

using namespace vantro;

namespace {

/// What one save of `round` puts in the store, section by section: the same routines as the
/// writer's, into an in-memory store.
QMap<QString, QMap<QString, QString>> expectedStore(int round) {
    vantro::testing::DiskHost fake;
    WriteCustomCaptions(*store_rounds::TitlesOf(round), fake.store);
    SaveSettings(store_rounds::SettingsOf(round), QStringLiteral("/unused/"), fake.host);
    QMap<QString, QMap<QString, QString>> sections;
    for (auto it = fake.store.committed.cbegin(); it != fake.store.committed.cend(); ++it)
        sections[it.key().first].insert(host::EscapeStoreKey(it.key().second), it.value());
    return sections;
}

/// The store file's sections as a fresh QSettings reads them.
QMap<QString, QMap<QString, QString>> readStore(const QString& file) {
    QSettings settings(file, QSettings::IniFormat);
    EXPECT_EQ(settings.status(), QSettings::NoError);
    QMap<QString, QMap<QString, QString>> sections;
    for (const QString& group : settings.childGroups()) {
        settings.beginGroup(group);
        for (const QString& key : settings.childKeys())
            sections[group].insert(key, settings.value(key).toString());
        settings.endGroup();
    }
    return sections;
}

/// What differs between the stored and the expected sections: keys missing, keys not expected,
/// values not as expected (the first few of each); empty when they are equal.
QString differences(const QMap<QString, QMap<QString, QString>>& stored,
                    const QMap<QString, QMap<QString, QString>>& expected) {
    QStringList found;
    const auto note = [&](const QString& text) {
        if (found.size() < 8)
            found << text;
    };
    for (auto section = expected.cbegin(); section != expected.cend(); ++section) {
        const QMap<QString, QString> have = stored.value(section.key());
        for (auto it = section->cbegin(); it != section->cend(); ++it) {
            if (!have.contains(it.key()))
                note(QStringLiteral("missing %1/%2").arg(section.key(), it.key()));
            else if (have.value(it.key()) != it.value())
                note(QStringLiteral("%1/%2 is \"%3\", not \"%4\"")
                         .arg(section.key(), it.key(), have.value(it.key()), it.value()));
        }
    }
    for (auto section = stored.cbegin(); section != stored.cend(); ++section)
        for (auto it = section->cbegin(); it != section->cend(); ++it)
            if (!expected.value(section.key()).contains(it.key()))
                note(QStringLiteral("unexpected %1/%2").arg(section.key(), it.key()));
    return found.join(u'\n');
}

TEST(StoreKilledWhileSaving, AlwaysHoldsOneWholeSave) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString storeFile = temp.filePath(QStringLiteral("Vantro.conf"));
    std::mt19937 random(20261212); // the same moments on every run
    std::uniform_int_distribution<int> waitMs(0, 60);
    constexpr int Kills = 30;
    const QString lockFile = storeFile + QStringLiteral(".lock");
    QSet<int> roundsSeen;
    int emptyLocks = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE(kill);
        QProcess writer;
        writer.setWorkingDirectory(temp.path());
        writer.start(QStringLiteral(VANTRO_STORE_WRITER), {storeFile});
        ASSERT_TRUE(writer.waitForStarted(10'000)) << writer.errorString().toStdString();
        ASSERT_TRUE(writer.waitForReadyRead(10'000) && writer.readLine() == "ready\n")
            << writer.readAllStandardError().toStdString();
        QThread::msleep(static_cast<unsigned long>(waitMs(random)));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(10'000));
        // Killed, not ended on its own (a box it could not show ends it with a message).
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit)
            << writer.readAllStandardError().toStdString();
        // A writer killed between creating its lock file and filling it leaves an empty lock;
        // the next writer's store clears it itself (see NativeSettingsStore::commit).
        if (QFileInfo(lockFile).exists() && QFileInfo(lockFile).size() == 0)
            ++emptyLocks;

        const auto stored = readStore(storeFile);
        const int round = store_rounds::RoundOfEmuParams(
            stored.value(SettingsSection).value(QStringLiteral("EmuParams")));
        ASSERT_GE(round, 0) << "no round in the stored EmuParams";
        roundsSeen.insert(round);
        const auto expected = expectedStore(round);
        ASSERT_EQ(expected.value(SettingsSection).size(), 14);
        ASSERT_EQ(expected.value(CustomCaptionsSection).size(), store_rounds::TitleCount);
        const QString wrong = differences(stored, expected);
        EXPECT_TRUE(wrong.isEmpty()) << "not one whole save of round " << round << ":\n"
                                     << wrong.toStdString();
    }
    // Not a requirement, but shows that the kills fell at different moments.
    ::testing::Test::RecordProperty("distinct_rounds_seen", static_cast<int>(roundsSeen.size()));
    ::testing::Test::RecordProperty("empty_locks_left", emptyLocks);
}

} // namespace
