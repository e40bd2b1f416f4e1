// The window's side of the play history: the tooltip's line, the records found by SHA-1 or by
// path, the history opened and read off the calling thread, and the user's changes written on
// the writing thread and read back.

#include "history/game_history.h"
#include "history/play_history_text.h"
#include "host/native_file_system.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace vantro {
namespace {

// The line is English whatever the user's locale: its date too.
TEST(PlayHistoryTextTest, Lines) {
    // Noon UTC is the 13th in every time zone the tests run in but the farthest ones.
    const QDateTime last(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
    struct Case {
        std::optional<PlayRecord> record;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "Never played"},
        {PlayRecord{QStringLiteral("k"), {}, 0, 0, {}, true}, "Never played"},
        {PlayRecord{QStringLiteral("k"), {}, 12, 12000, last, false},
         "Played 12 times, 3 h 20 min, last on 13 Dec 2026"},
        {PlayRecord{QStringLiteral("k"), {}, 1, 59, last, false},
         "Played once, under 1 min, last on 13 Dec 2026"},
        {PlayRecord{QStringLiteral("k"), {}, 2, 0, last, false},
         "Played 2 times, last on 13 Dec 2026"},
        {PlayRecord{QStringLiteral("k"), {}, 3, 1260, last, false},
         "Played 3 times, 21 min, last on 13 Dec 2026"},
    };
    const QLocale before;
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedKingdom),
          QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France)}) {
        QLocale::setDefault(locale);
        for (const Case& c : cases)
            EXPECT_EQ(PlayHistoryText(c.record), QString::fromUtf8(c.expected))
                << locale.name().toStdString();
    }
    QLocale::setDefault(before);
}

class GameHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        QFile file(rom);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the game's bytes");
    }

    /// Opens `history` and waits for its records; gives where a broken file was moved to.
    static QString openAndWait(GameHistory& history) {
        QSignalSpy opened(&history, &GameHistory::opened);
        history.open();
        if (opened.isEmpty() && !opened.wait(10'000))
            return QStringLiteral("never opened");
        return opened.first().first().toString();
    }

    /// Waits until `history` has read the database again after a change on the writing thread.
    static void waitForReading(GameHistory& history, int readings = 1) {
        QSignalSpy changed(&history, &GameHistory::changed);
        while (changed.size() < readings)
            ASSERT_TRUE(changed.wait(10'000));
    }

    /// Waits until every change handed to the writing thread came back.
    static void waitForWrites(const GameHistory& history) {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return history.isLoaded() && !history.isWriting(); }, 10'000));
    }

    void writeTwoGames() {
        PlayHistory store(database);
        ASSERT_TRUE(store.open());
        ASSERT_TRUE(store.addSession({PlayKeyOfSha1(sha1), rom, noon, 100}));
        ASSERT_TRUE(store.addSession(
            {PlayKeyOfPath(QStringLiteral("/gone.nes")), QStringLiteral("/gone.nes"), noon, 5}));
    }

    QTemporaryDir temp;
    QString database = temp.path() + QStringLiteral("/Vantro/history.sqlite");
    QString rom = temp.path() + QStringLiteral("/Game.nes");
    QByteArray sha1 = QCryptographicHash::hash("the game's bytes", QCryptographicHash::Sha1);
    host::NativeFileSystem files;
    QDateTime noon = QDateTime(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
};

TEST_F(GameHistoryTest, FindsByShaOrByThePathLastPlayed) {
    writeTwoGames();
    GameHistory history(database, files, {});
    EXPECT_TRUE(openAndWait(history).isEmpty());
    EXPECT_EQ(history.find(rom, sha1)->seconds, 100);
    EXPECT_EQ(history.find(rom, {})->seconds, 100); // hash not known yet: the path it was at
    // Renamed: known by its hash wherever it is.
    EXPECT_EQ(history.find(temp.path() + QStringLiteral("/Renamed.nes"), sha1)->plays, 1);
    EXPECT_EQ(history.find(QStringLiteral("/gone.nes"), {})->seconds, 5);
    EXPECT_FALSE(history.find(QStringLiteral("/other.nes"), {}).has_value());
}

TEST_F(GameHistoryTest, FavouriteShowsAtOnceAndIsWrittenUnderTheGamesHash) {
    GameHistory history(database, files, [] { return QStringLiteral("*.nes"); });
    openAndWait(history);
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
    waitForWrites(history);
    EXPECT_TRUE(PlayHistory(database).records().isEmpty());
    EXPECT_FALSE(history.find(rom, sha1).has_value());
}

TEST_F(GameHistoryTest, ForgetAllClearsTheDatabase) {
    {
        PlayHistory store(database);
        ASSERT_TRUE(store.addSession({PlayKeyOfSha1(sha1), rom, noon, 100}));
        ASSERT_TRUE(store.addSession({QStringLiteral("path:/x"), QStringLiteral("/x"), noon, 1}));
    }
    GameHistory history(database, files, {});
    openAndWait(history);
    history.forgetAll();
    EXPECT_FALSE(history.find(rom, sha1).has_value());
    waitForWrites(history);
    EXPECT_TRUE(PlayHistory(database).records().isEmpty());
}

TEST_F(GameHistoryTest, BrokenFileIsMovedAsideAndNamedOnce) {
    QDir().mkpath(temp.path() + QStringLiteral("/Vantro"));
    QFile broken(database);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray("not a database at all ").repeated(100));
    broken.close();
    GameHistory history(database, files, {});
    QSignalSpy opened(&history, &GameHistory::opened);
    const QString moved = openAndWait(history);
    EXPECT_TRUE(moved.startsWith(database + QStringLiteral(".broken-"))) << moved.toStdString();
    EXPECT_TRUE(QFile::exists(moved));
    history.open(); // once only
    QTest::qWait(50);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(history.isEmpty());
    GameHistory again(database, files, {});
    EXPECT_TRUE(openAndWait(again).isEmpty());
}

// The open, the check and the reading run on the writing thread: the records arrive through
// changed() once the caller's event loop runs, and until then nothing is found.
TEST_F(GameHistoryTest, RecordsArriveAfterTheOpenReturns) {
    writeTwoGames();
    GameHistory history(database, files, {});
    QSignalSpy changed(&history, &GameHistory::changed);
    QSignalSpy opened(&history, &GameHistory::opened);
    QThread* readOn = nullptr;
    QObject::connect(&history, &GameHistory::changed, &history,
                     [&] { readOn = QThread::currentThread(); });
    history.open();
    EXPECT_FALSE(history.isLoaded());
    EXPECT_TRUE(history.isEmpty());
    EXPECT_FALSE(history.find(rom, sha1).has_value());
    EXPECT_TRUE(changed.isEmpty());
    ASSERT_TRUE(opened.wait(10'000));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(readOn, QThread::currentThread()); // handed to the caller's thread
    EXPECT_TRUE(history.isLoaded());
    EXPECT_EQ(history.find(rom, sha1)->seconds, 100);
}

// Changes made before the records are in show at once, stay shown once they are in, and are
// written after the open, in the order they were made.
TEST_F(GameHistoryTest, ChangesBeforeTheRecordsAreInAreKept) {
    const QString gone = QStringLiteral("/gone.nes");
    const QString other = temp.path() + QStringLiteral("/Other.nes");
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("other bytes");
    }
    const QByteArray otherSha1 = QCryptographicHash::hash("other bytes", QCryptographicHash::Sha1);
    struct Case {
        const char* what;
        std::function<void(GameHistory&)> change;
        bool gameFavourite; ///< the game of `rom` stored as a favourite
        bool goneKept;      ///< the record of /gone.nes still stored
        bool otherFavourite;
    };
    const std::vector<Case> cases = {
        {"a favourite", [&](GameHistory& h) { h.setFavourite(rom, sha1, true); }, true, true,
         false},
        {"a favourite of a ROM not played, by its path",
         [&](GameHistory& h) { h.setFavourite(other, {}, true); }, false, true, true},
        {"a favourite, then unmarked",
         [&](GameHistory& h) {
             h.setFavourite(rom, sha1, true);
             h.setFavourite(rom, sha1, false);
         },
         false, true, false},
        {"a game forgotten", [&](GameHistory& h) { h.forget(gone, {}); }, false, false, false},
        {"all forgotten, then a favourite",
         [&](GameHistory& h) {
             h.forgetAll();
             h.setFavourite(rom, sha1, true);
         },
         true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(database);
        writeTwoGames();
        {
            GameHistory history(database, files, [] { return QStringLiteral("*.nes"); });
            QSignalSpy opened(&history, &GameHistory::opened);
            history.open();
            c.change(history);
            ASSERT_FALSE(history.isLoaded()) << "the open ended before the change";
            EXPECT_EQ(history.isFavourite(rom, sha1), c.gameFavourite); // at once
            EXPECT_EQ(history.isFavourite(other, {}), c.otherFavourite);
            ASSERT_TRUE(opened.wait(10'000));
            EXPECT_EQ(history.isFavourite(rom, sha1), c.gameFavourite);
            EXPECT_EQ(history.isFavourite(other, {}), c.otherFavourite);
            EXPECT_EQ(history.find(gone, {}).has_value(), c.goneKept);
            waitForWrites(history);
            EXPECT_EQ(history.isFavourite(rom, sha1), c.gameFavourite);
            EXPECT_EQ(history.find(gone, {}).has_value(), c.goneKept);
        }
        const QHash<QString, PlayRecord> stored = PlayHistory(database).records();
        EXPECT_EQ(stored.value(PlayKeyOfSha1(sha1)).favourite, c.gameFavourite);
        EXPECT_EQ(stored.contains(PlayKeyOfPath(gone)), c.goneKept);
        // A ROM with no record is stored under its game's own key, read from the ROM.
        EXPECT_EQ(stored.value(PlayKeyOfSha1(otherSha1)).favourite, c.otherFavourite);
        EXPECT_FALSE(stored.contains(PlayKeyOfPath(other)));
    }
}

// A session that another process writes shows at the next refresh, also through a link to the
// history: SQLite keeps its write-ahead log beside the file linked to, not beside the link. The
// writer stays open, so the session is only in that log.
TEST_F(GameHistoryTest, ASessionWrittenElsewhereShowsAtTheNextRefresh) {
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "through a link" : "the file itself");
        QTemporaryDir place;
        ASSERT_TRUE(place.isValid());
        const QString real = place.filePath(QStringLiteral("real/history.sqlite"));
        ASSERT_TRUE(QDir().mkpath(place.filePath(QStringLiteral("real"))));
        ASSERT_TRUE(QDir().mkpath(place.filePath(QStringLiteral("Vantro"))));
        const QString named =
            linked ? place.filePath(QStringLiteral("Vantro/history.sqlite")) : real;
        if (linked) {
            ASSERT_TRUE(QFile::link(real, named));
        }
        {
            PlayHistory first(named);
            ASSERT_TRUE(first.open());
            ASSERT_TRUE(first.addSession({PlayKeyOfSha1(sha1), rom, noon, 100}));
        }
        GameHistory history(named, files, {});
        ASSERT_TRUE(openAndWait(history).isEmpty());
        ASSERT_EQ(history.find(rom, sha1)->plays, 1);

        PlayHistory other(named);
        ASSERT_TRUE(other.open());
        ASSERT_TRUE(other.addSession({PlayKeyOfSha1(sha1), rom, noon.addSecs(60), 20}));
        QSignalSpy changed(&history, &GameHistory::changed);
        history.refresh();
        ASSERT_TRUE(changed.wait(10'000)) << "the change was not seen";
        EXPECT_EQ(history.find(rom, sha1)->plays, 2);
        EXPECT_EQ(history.find(rom, sha1)->seconds, 120);
    }
}

TEST_F(GameHistoryTest, NoPathNoHistory) {
    GameHistory history(QString(), files, {});
    history.open();
    EXPECT_TRUE(history.isLoaded());
    history.setFavourite(rom, sha1, true); // shown, not written anywhere
    EXPECT_TRUE(history.isFavourite(rom, sha1));
    EXPECT_FALSE(history.isWriting());
}

} // namespace
} // namespace vantro
