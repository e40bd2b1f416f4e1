// The play history's database: what sessions and favourites leave, files that are broken or
// from a newer version, and two processes writing at once.

#include "history/play_history.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace vantro {
namespace {

class PlayHistoryTest : public ::testing::Test {
protected:
    // Only the temporary directory is made here; the data/Vantro folder below it is left for
    // open() to create, which the folder test relies on.
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }

    /// The result of one query's first column in the first row, through a connection of its own.
    QString queryFile(const QString& file, const char* sql) const {
        // Reads the file through a separate read-only SQLite connection, so it shows what was
        // written to disk rather than what PlayHistory holds. It returns an empty string if the
        // open, prepare or step fails, or if there is no row.
        sqlite3* db = nullptr;
        QString result;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                result = QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            sqlite3_finalize(statement);
        }
        // Called even when the open fails, because sqlite3_open_v2 can still hand back a handle
        // that must be released; closing a null handle does nothing.
        sqlite3_close(db);
        return result;
    }

    /// The names in the history's folder that begin with "history.sqlite.broken-".
    QStringList brokenFiles() const {
        // Matching on this prefix lets the tests count how many files were moved aside.
        return QDir(folder).entryList({QStringLiteral("history.sqlite.broken-*")}, QDir::Files);
    }

    QTemporaryDir temp;
    QString folder = temp.path() + QStringLiteral("/data/Vantro");
    QString file = folder + QStringLiteral("/history.sqlite");
    QDateTime noon = QDateTime(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
};

TEST_F(PlayHistoryTest, KeysNameTheHashOrThePath) {
    // The key spells the hash in lowercase hex: the bytes 00 ff 10 give "sha1:00ff10". The key of
    // a path keeps the path as it is, spaces included.
    EXPECT_EQ(PlayKeyOfSha1(QByteArray::fromHex("00ff10")), QStringLiteral("sha1:00ff10"));
    EXPECT_EQ(PlayKeyOfPath(QStringLiteral("/r/a b.nes")), QStringLiteral("path:/r/a b.nes"));
    // The environment is set and then unset, so the second check covers the fallback under the
    // home folder.
    qputenv("XDG_DATA_HOME", "/x/data");
    EXPECT_EQ(DefaultPlayHistoryPath(), QStringLiteral("/x/data/Vantro/history.sqlite"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultPlayHistoryPath(),
              QDir::homePath() + QStringLiteral("/.local/share/Vantro/history.sqlite"));
}

TEST_F(PlayHistoryTest, NewFileHasSchemaVersionAndWriteAheadLog) {
    PlayHistory history(file);
    ASSERT_TRUE(history.open()) << history.error().toStdString();
    EXPECT_TRUE(history.movedAside().isEmpty());
    EXPECT_TRUE(history.records().isEmpty());
    // The schema version 1 and the WAL journal mode are both written by open() when it creates the
    // file.
    EXPECT_EQ(queryFile(file, "PRAGMA user_version"), QStringLiteral("1"));
    EXPECT_EQ(queryFile(file, "PRAGMA journal_mode"), QStringLiteral("wal"));
}

TEST_F(PlayHistoryTest, SessionsAddUpAndShortStartsAddNoTime) {
    // Twenty bytes is the size of a SHA-1 digest.
    const QString key = PlayKeyOfSha1(QByteArray(20, '\x11'));
    {
        PlayHistory history(file);
        ASSERT_TRUE(history.open());
        ASSERT_TRUE(history.addSession({key, QStringLiteral("/r/a.nes"), noon, 600}));
        ASSERT_TRUE(history.addSession({key, QStringLiteral("/r/b.nes"), noon.addDays(-3), 1}));
        // The sessions add up as 600 + 2 = 602 seconds and 3 plays. lastPlayed stays at noon
        // because both later sessions are older. lastPath still takes b, the path of the last
        // session added.
        ASSERT_TRUE(history.addSession({key, QStringLiteral("/r/b.nes"), noon.addSecs(-60), 2}));
    }
    // records() is called here without open().
    PlayHistory reopened(file); // what was written is in the file, not only in memory
    const QHash<QString, PlayRecord> records = reopened.records();
    ASSERT_EQ(records.size(), 1);
    const PlayRecord& record = records.value(key);
    EXPECT_EQ(record.plays, 3);
    EXPECT_EQ(record.seconds, 602);     // the 1-second start counts, but adds no time
    EXPECT_EQ(record.lastPlayed, noon); // an older session does not move it back
    EXPECT_EQ(record.lastPath, QStringLiteral("/r/b.nes"));
    EXPECT_FALSE(record.favourite);
}

TEST_F(PlayHistoryTest, FavouritesAndForgetting) {
    PlayHistory history(file);
    const QString a = PlayKeyOfPath(QStringLiteral("/r/a.nes"));
    const QString b = PlayKeyOfPath(QStringLiteral("/r/b.nes"));
    // setFavourite is called before any open(), so it must open the file itself.
    ASSERT_TRUE(history.setFavourite(a, QStringLiteral("/r/a.nes"), true)); // opens by itself
    ASSERT_TRUE(history.addSession({a, QStringLiteral("/r/a.nes"), noon, 30}));
    ASSERT_TRUE(history.addSession({b, QStringLiteral("/r/b.nes"), noon, 30}));
    EXPECT_TRUE(history.records().value(a).favourite);
    EXPECT_EQ(history.records().value(a).plays, 1); // a session keeps the mark
    ASSERT_TRUE(history.setFavourite(a, QStringLiteral("/r/a.nes"), false));
    EXPECT_FALSE(history.records().value(a).favourite);
    EXPECT_EQ(history.records().value(a).seconds, 30); // unmarking keeps the time

    ASSERT_TRUE(history.forget(a));
    EXPECT_EQ(history.records().keys(), QStringList{b});
    ASSERT_TRUE(history.forgetAll());
    EXPECT_TRUE(history.records().isEmpty());
}

// A file that cannot be used is moved aside unchanged and a new, working history started.
TEST_F(PlayHistoryTest, BrokenFilesAreMovedAside) {
    struct Case {
        const char* name;
        // Each case returns the exact bytes it left in the file. The moved-aside copy must match
        // them byte for byte.
        std::function<QByteArray(const QString&)> make; ///< writes the file, gives its bytes
    };
    const auto writeBytes = [](const QString& path, const QByteArray& bytes) {
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return bytes;
    };
    const auto fileBytes = [](const QString& path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const std::vector<Case> cases = {
        {"text, not a database",
         [&](const QString& path) {
             return writeBytes(path, QByteArray("my notes\n").repeated(200));
         }},
        {"newer schema",
         [&](const QString& path) {
             // sqlite3_open creates the file. user_version 7 is higher than the 1 that a new file
             // gets.
             sqlite3* db = nullptr;
             sqlite3_open(QFile::encodeName(path).constData(), &db);
             sqlite3_exec(db, "CREATE TABLE games(key TEXT); PRAGMA user_version=7", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
             return fileBytes(path);
         }},
        {"database with damaged pages",
         [&](const QString& path) {
             {
                 PlayHistory good(path);
                 EXPECT_TRUE(good.open());
                 // Three hundred rows with 40-character keys make the file larger than 8192 bytes,
                 // so the offsets used below lie inside it.
                 for (int n = 0; n < 300; ++n)
                     good.addSession({PlayKeyOfPath(QString::number(n).repeated(40)),
                                      QStringLiteral("/r"), QDateTime::currentDateTimeUtc(), 9});
             }
             QByteArray bytes = fileBytes(path);
             EXPECT_GT(bytes.size(), 8192);
             // This writes 2000 bytes of 0x5a starting at offset 4104. The header in the first 100
             // bytes is left alone, so the file still opens as SQLite, and the damage only shows
             // when those pages are read.
             bytes.replace(4096 + 8, 2000, QByteArray(2000, '\x5a')); // a b-tree page's body
             return writeBytes(path, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so brokenFiles() sees only the file moved by this
        // case.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        const QByteArray before = c.make(file);
        PlayHistory history(file);
        ASSERT_TRUE(history.open()) << history.error().toStdString();
        const QStringList moved = brokenFiles();
        ASSERT_EQ(moved.size(), 1);
        // movedAside() gives the full path of the moved file, not only its name.
        EXPECT_EQ(folder + u'/' + moved.first(), history.movedAside());
        EXPECT_EQ(fileBytes(history.movedAside()), before); // never overwritten
        EXPECT_TRUE(history.records().isEmpty());
        EXPECT_TRUE(history.addSession({QStringLiteral("k"), QStringLiteral("/r"), noon, 5}));
        EXPECT_EQ(history.records().value(QStringLiteral("k")).plays, 1);
        // The history is closed before the second instance opens the same file.
        history.close();
        PlayHistory again(file); // the new one is sound: nothing more is moved
        ASSERT_TRUE(again.open());
        EXPECT_TRUE(again.movedAside().isEmpty());
        // Still one file: opening a sound history moves nothing aside.
        EXPECT_EQ(brokenFiles().size(), 1);
    }
}

TEST_F(PlayHistoryTest, FolderThatCannotBeMadeIsAnError) {
    QFile blocker(temp.path() + QStringLiteral("/data"));
    // A plain file named data stops the data/Vantro folder from being made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    PlayHistory history(file);
    EXPECT_FALSE(history.open());
    EXPECT_FALSE(history.error().isEmpty());
    // Once open() has failed, addSession also fails; it does not write anywhere else.
    EXPECT_FALSE(history.addSession({QStringLiteral("k"), QStringLiteral("/r"), noon, 5}));
}

// Two processes adding sessions of the same game at once: each waits for the other, none
// fails, and no session is lost.
TEST_F(PlayHistoryTest, TwoWritersLoseNothing) {
    // Two writers each add 300 sessions of 3 seconds, so the totals must be 600 plays and 1800
    // seconds.
    constexpr int Each = 300;
    const QString key = QStringLiteral("sha1:aa");
    {
        // The file and schema are created once before the writers start, so the two processes only
        // race on adding sessions, not on creating the file.
        PlayHistory first(file);
        ASSERT_TRUE(first.open());
    }
    QProcess one, two;
    // Both writers are started before either one is waited on, so they run at the same time.
    for (QProcess* writer : {&one, &two}) {
        // Forwarding the channels sends a writer's error message on stderr into the test's output.
        writer->setProcessChannelMode(QProcess::ForwardedChannels);
        writer->start(QStringLiteral(VANTRO_PLAY_HISTORY_WRITER),
                      {file, key, QString::number(Each)});
    }
    for (QProcess* writer : {&one, &two}) {
        // The timeout allows for the writers blocking each other on the database lock.
        ASSERT_TRUE(writer->waitForFinished(120'000));
        EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer->exitCode(), 0);
    }
    PlayHistory history(file);
    const PlayRecord record = history.records().value(key);
    EXPECT_EQ(record.plays, 2 * Each);
    EXPECT_EQ(record.seconds, 2 * Each * 3);
}

} // namespace
} // namespace vantro
