// The window's side of the play history: the tooltip's line, the records found by SHA-1 or by
// path, and the user's changes written on the writing thread and read back.

#include "history/game_history.h"
#include "history/play_history_text.h"
#include "host/native_file_system.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vantro {
namespace {

TEST(PlayHistoryTextTest, Lines) {
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QLocale german(QLocale::German, QLocale::Germany);
    // Noon UTC is the 13th in every time zone the tests run in but the farthest ones.
    const QDateTime last(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
    struct Case {
        std::optional<PlayRecord> record;
        QLocale locale;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, english, "Never played"},
        {PlayRecord{QStringLiteral("k"), {}, 0, 0, {}, true}, english, "Never played"},
        {PlayRecord{QStringLiteral("k"), {}, 12, 12000, last, false}, english,
         "Played 12 times, 3 h 20 min, last on 13 Dec 2026"},
        {PlayRecord{QStringLiteral("k"), {}, 1, 59, last, false}, english,
         "Played once, under 1 min, last on 13 Dec 2026"},
        {PlayRecord{QStringLiteral("k"), {}, 2, 0, last, false}, english,
         "Played 2 times, last on 13 Dec 2026"},
        {PlayRecord{QStringLiteral("k"), {}, 3, 1260, last, false}, german,
         "Played 3 times, 21 min, last on 13 Dez. 2026"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayHistoryText(c.record, c.locale), QString::fromUtf8(c.expected));
}

class GameHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        QFile file(rom);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the game's bytes");
    }

    /// Waits until `history` has read the database again after a change on the writing thread.
    static void waitForReading(GameHistory& history, int readings = 1) {
        QSignalSpy changed(&history, &GameHistory::changed);
        while (changed.size() < readings)
            ASSERT_TRUE(changed.wait(10'000));
    }

    QTemporaryDir temp;
    QString database = temp.path() + QStringLiteral("/Vantro/history.sqlite");
    QString rom = temp.path() + QStringLiteral("/Game.nes");
    QByteArray sha1 = QCryptographicHash::hash("the game's bytes", QCryptographicHash::Sha1);
    host::NativeFileSystem files;
    QDateTime noon = QDateTime(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
};

TEST_F(GameHistoryTest, FindsByShaOrByThePathLastPlayed) {
    {
        PlayHistory store(database);
        ASSERT_TRUE(store.open());
        ASSERT_TRUE(store.addSession({PlayKeyOfSha1(sha1), rom, noon, 100}));
        ASSERT_TRUE(store.addSession(
            {PlayKeyOfPath(QStringLiteral("/gone.nes")), QStringLiteral("/gone.nes"), noon, 5}));
    }
    GameHistory history(database, files, {});
    EXPECT_TRUE(history.open().isEmpty());
    EXPECT_EQ(history.find(rom, sha1)->seconds, 100);
    EXPECT_EQ(history.find(rom, {})->seconds, 100); // hash not known yet: the path it was at
    // Renamed: known by its hash wherever it is.
    EXPECT_EQ(history.find(temp.path() + QStringLiteral("/Renamed.nes"), sha1)->plays, 1);
    EXPECT_EQ(history.find(QStringLiteral("/gone.nes"), {})->seconds, 5);
    EXPECT_FALSE(history.find(QStringLiteral("/other.nes"), {}).has_value());
}

TEST_F(GameHistoryTest, FavouriteShowsAtOnceAndIsWrittenUnderTheGamesHash) {
    GameHistory history(database, files, [] { return QStringLiteral("*.nes"); });
    history.open();
    QSignalSpy changed(&history, &GameHistory::changed);
    history.setFavourite(rom, {}, true);       // the hash is not known: found on the writing thread
    EXPECT_TRUE(history.isFavourite(rom, {})); // at once, before it is written
    ASSERT_GE(changed.size(), 1);
    waitForReading(history);
    EXPECT_TRUE(history.isFavourite(rom, sha1));
    EXPECT_TRUE(PlayHistory(database).records().value(PlayKeyOfSha1(sha1)).favourite);

    // Another process's session shows at the next look at the files.
    {
        PlayHistory other(database);
        ASSERT_TRUE(other.addSession({PlayKeyOfSha1(sha1), rom, noon, 90}));
    }
    QSignalSpy reread(&history, &GameHistory::changed);
    EXPECT_TRUE(reread.wait(GameHistory::PollMs * 3));
    EXPECT_EQ(history.find(rom, sha1)->seconds, 90);
    EXPECT_TRUE(history.find(rom, sha1)->favourite);

    history.forget(rom, sha1);
    EXPECT_FALSE(history.find(rom, sha1).has_value());
    waitForReading(history);
    EXPECT_TRUE(PlayHistory(database).records().isEmpty());
}

TEST_F(GameHistoryTest, ForgetAllClearsTheDatabase) {
    {
        PlayHistory store(database);
        ASSERT_TRUE(store.addSession({PlayKeyOfSha1(sha1), rom, noon, 100}));
        ASSERT_TRUE(store.addSession({QStringLiteral("path:/x"), QStringLiteral("/x"), noon, 1}));
    }
    GameHistory history(database, files, {});
    history.open();
    history.forgetAll();
    EXPECT_FALSE(history.find(rom, sha1).has_value());
    waitForReading(history);
    EXPECT_TRUE(PlayHistory(database).records().isEmpty());
}

TEST_F(GameHistoryTest, BrokenFileIsNamedOnce) {
    QDir().mkpath(temp.path() + QStringLiteral("/Vantro"));
    QFile broken(database);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray("not a database at all ").repeated(100));
    broken.close();
    GameHistory history(database, files, {});
    const QString moved = history.open();
    EXPECT_TRUE(moved.startsWith(database + QStringLiteral(".broken-"))) << moved.toStdString();
    GameHistory again(database, files, {});
    EXPECT_TRUE(again.open().isEmpty());
}

TEST_F(GameHistoryTest, NoPathNoHistory) {
    GameHistory history(QString(), files, {});
    EXPECT_TRUE(history.open().isEmpty());
    history.setFavourite(rom, sha1, true); // shown, not written anywhere
    EXPECT_TRUE(history.isFavourite(rom, sha1));
}

} // namespace
} // namespace vantro
