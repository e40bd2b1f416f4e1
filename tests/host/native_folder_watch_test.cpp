// The real folder watch on temporary folders: names added, removed and renamed are told; a folder
// that goes away is waited for and told of when it is back; a folder put in its place is watched.
#include "host/native_folder_watch.h"

#include "support/files.h"
#include "support/posix_host_only.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vantro::host {
namespace {

using namespace Qt::StringLiterals;

class NativeFolderWatchTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString folder = root.filePath(u"roms"_s);
    NativeFolderWatch watch;
    QSignalSpy changes{&watch, &FolderWatch::changed};

    void SetUp() override {
        ASSERT_TRUE(QDir(root.path()).mkdir(u"roms"_s));
        watch.watch(folder);
        ASSERT_TRUE(watch.isWatching());
    }

    /// True when changed() is told within five seconds; forgets what was told.
    bool told() {
        const bool any = QTest::qWaitFor([&] { return !changes.isEmpty(); }, 5'000);
        forget();
        return any;
    }

    /// Lets what was told come in, then forgets it.
    void forget() {
        QTest::qWait(100);
        changes.clear();
    }

    bool rename(const QString& from, const QString& to) const {
        return QDir(root.path()).rename(from, to);
    }
};

TEST_F(NativeFolderWatchTest, TellsOfNamesAddedRenamedAndRemoved) {
    testing::WriteFile(folder + u"/a.nes"_s);
    EXPECT_TRUE(told()) << "added";
    ASSERT_TRUE(QFile::rename(folder + u"/a.nes"_s, folder + u"/b.nes"_s));
    EXPECT_TRUE(told()) << "renamed";
    ASSERT_TRUE(QFile::remove(folder + u"/b.nes"_s));
    EXPECT_TRUE(told()) << "removed";
    EXPECT_TRUE(watch.isWatching());
}

// A file written again under its name keeps the folder's names: that is told apart, so that
// the names are not listed again for it.
TEST_F(NativeFolderWatchTest, TellsOfAFileWrittenAgainApartFromNames) {
    VANTRO_NEEDS_POSIX_HOST(WriteNotices);
    testing::WriteFile(folder + u"/a.nes"_s, "first");
    forget();
    QSignalSpy writes(&watch, &FolderWatch::filesWritten);
    QFile file(folder + u"/a.nes"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("second");
    file.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !writes.isEmpty(); }, 5'000)) << "not told";
    QTest::qWait(100);
    EXPECT_TRUE(changes.isEmpty()) << "a write told as names changed";
}

TEST_F(NativeFolderWatchTest, AFolderThatGoesAwayIsWaitedForAndToldOfWhenBack) {
    // Renamed (as media taken out): the watch ends; what happens in the folder meanwhile tells
    // nothing.
    ASSERT_TRUE(rename(u"roms"_s, u"away"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watch.isWatching(); }, 5'000));
    forget();
    testing::WriteFile(root.filePath(u"away/a.nes"_s));
    QTest::qWait(NativeFolderWatch::LookAgainMs + 200);
    EXPECT_TRUE(changes.isEmpty()) << "told of a folder that is away";

    // Back: watched again within the second, and told of.
    ASSERT_TRUE(rename(u"away"_s, u"roms"_s));
    EXPECT_TRUE(told()) << "back";
    EXPECT_TRUE(watch.isWatching());
    testing::WriteFile(folder + u"/b.nes"_s);
    EXPECT_TRUE(told()) << "added after the folder came back";

    // Removed, then made again.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watch.isWatching(); }, 5'000));
    ASSERT_TRUE(QDir(root.path()).mkdir(u"roms"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isWatching(); }, 5'000));
    forget();
    testing::WriteFile(folder + u"/c.nes"_s);
    EXPECT_TRUE(told()) << "added in the folder made again";
}

TEST_F(NativeFolderWatchTest, AFolderPutInThePlaceOfTheWatchedOneIsWatched) {
    // Moved away and replaced at once, before the watch hears of it.
    ASSERT_TRUE(rename(u"roms"_s, u"old"_s));
    ASSERT_TRUE(QDir(root.path()).mkdir(u"roms"_s));
    EXPECT_TRUE(told()) << "the folder was moved";
    // Whichever look notices it, within the second.
    QTest::qWait(NativeFolderWatch::LookAgainMs + 200);
    forget();

    testing::WriteFile(folder + u"/new.nes"_s);
    EXPECT_TRUE(told()) << "the folder in its place is not watched";
    testing::WriteFile(root.filePath(u"old/old.nes"_s));
    QTest::qWait(300);
    EXPECT_TRUE(changes.isEmpty()) << "the folder moved away is still watched";
}

TEST_F(NativeFolderWatchTest, AMissingFolderIsWaitedForAndNothingIsWatchedForAnEmptyPath) {
    watch.watch(root.filePath(u"later"_s));
    EXPECT_FALSE(watch.isWatching());
    forget();
    ASSERT_TRUE(QDir(root.path()).mkdir(u"later"_s));
    EXPECT_TRUE(told()) << "the folder came";
    EXPECT_TRUE(watch.isWatching());

    watch.watch(QString());
    EXPECT_FALSE(watch.isWatching());
    testing::WriteFile(root.filePath(u"later/a.nes"_s));
    QTest::qWait(NativeFolderWatch::LookAgainMs + 200);
    EXPECT_TRUE(changes.isEmpty());
}

} // namespace
} // namespace vantro::host
