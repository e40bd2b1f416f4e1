/*
 * Tests NativeSettingsStore, a QSettings-based store of sections of string keys and values,
 * together with the key escaping that lets any file name serve as a key. Keys, values and
 * hand-written files must survive a commit and a fresh read. A missing file reads as empty and is
 * never created by reading. A path that cannot be read or written makes checkReadable or commit
 * throw a RuntimeError numbered PathFileAccessError that names the path. Further tests check that
 * a store opened on a worker thread behaves as one made here, and that commit clears an empty
 * stale lock file but waits for one that a live writer holds.
 */
#include "host/native_settings_store.h"

#include "common/runtime_error.h"
#include "host/file_names.h"
#include "host/settings_key_escape.h"
#include "support/files.h"
#include "support/posix_host_only.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantro::host {
namespace {

using namespace Qt::StringLiterals;

const QString Captions = u"CustomCaptions"_s;
const QString Settings = u"Settings"_s;

// Keys that QSettings would otherwise split, fold or mangle; each must come back exactly.
QStringList awkwardKeys() {
    // These include keys that differ only in case, both slash kinds, spaces only, text that looks
    // like an escape, INI punctuation, a key named like QSettings' own General section, and two
    // keys built from bytes that are not text.
    return {
        u"plain.nes"_s,
        u"Plain.NES"_s, // differs only in letter case
        u"C:\\Games\\nes\\a.nes"_s,
        u"/roms/nes/a.nes"_s,
        u"a//b/"_s,
        u" leading and trailing "_s,
        u"  "_s,
        u"[brackets] (1).nes"_s,
        u"100% done"_s,
        u"%2F"_s,
        u"%U00E9"_s,
        u"a=b;c#d,e"_s,
        u"\"quoted\" 'single'"_s,
        u"@at"_s,
        u"General"_s,
        u"été"_s,
        u"日本.nes"_s,
        u"\U0001F600"_s,
        DecodeFileName("\xE9t\xE9.nes"), // undecodable bytes
        DecodeFileName("\xF0\x90\x82\x80\xDC"),
    };
}

QString fileText(const QString& path) {
    QFile file(path);
    // EXPECT rather than ASSERT, so a failed open yields empty text and the caller's own check
    // reports the mismatch.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The error number thrown by `action`, or 0 when it throws none.
int errorNumber(const std::function<void()>& action, QString* description = nullptr) {
    // Only RuntimeError is caught; any other exception leaves the test.
    try {
        action();
    } catch (const RuntimeError& error) {
        if (description)
            *description = error.description();
        return error.number();
    }
    return 0;
}

class NativeSettingsStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(u"Vantro.conf"_s);
};

// Only '/', '\\', '%' and undecodable bytes become %XX, and '%' itself is escaped, so "%2F"
// becomes "%252F" and unescaping can never mistake it for an escaped slash. Non-ASCII letters,
// brackets, '=' and spaces pass through unchanged.
TEST(StoreKeys, EscapesOnlySeparatorsPercentAndUndecodableBytes) {
    const struct {
        QString key;
        QString escaped;
    } cases[] = {
        {u"a.nes"_s, u"a.nes"_s},
        {u"a/b"_s, u"a%2Fb"_s},
        {u"a\\b"_s, u"a%5Cb"_s},
        {u"100%"_s, u"100%25"_s},
        {u"%2F"_s, u"%252F"_s},
        {u"é [1] = x"_s, u"é [1] = x"_s},
        {DecodeFileName("\xE9t\xE9"), u"%E9t%E9"_s},
        {u"\U00010080"_s, u"\U00010080"_s}, // a pair ending in U+DC80 is a character
    };
    // Each case is checked in both directions, so the escaped form is the only form that unescapes
    // to the key.
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeStoreKey(c.key), c.escaped) << c.key.toStdString();
        EXPECT_EQ(UnescapeStoreKey(c.escaped), c.key) << c.escaped.toStdString();
    }
    for (const QString& key : awkwardKeys())
        EXPECT_EQ(UnescapeStoreKey(EscapeStoreKey(key)), key) << key.toStdString();
}

TEST_F(NativeSettingsStoreTest, KeysRoundTripThroughTheFile) {
    const QStringList keys = awkwardKeys();
    {
        NativeSettingsStore store(path);
        // The file does not exist yet; this checks that reading it fails with nothing.
        store.checkReadable();
        for (int i = 0; i < keys.size(); ++i)
            store.write(Captions, keys[i], u"caption %1"_s.arg(i));
        store.write(Settings, u"Width"_s, u"640"_s);
        // The store goes out of scope at the closing brace, before the fresh store reads the file.
        store.commit();
    }
    NativeSettingsStore fresh(path);
    fresh.checkReadable();
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(fresh.read(Captions, keys[i], u"absent"_s), u"caption %1"_s.arg(i))
            << keys[i].toStdString();
    EXPECT_EQ(fresh.read(Settings, u"Width"_s, {}), u"640"_s);
    // Keys are case sensitive: "width" is absent although "Width" was written.
    EXPECT_EQ(fresh.read(Settings, u"width"_s, u"absent"_s), u"absent"_s);
    // Sections do not share keys: Width exists only under Settings.
    EXPECT_EQ(fresh.read(Captions, u"Width"_s, u"absent"_s), u"absent"_s);

    // One line per key, in the two sections and nowhere else.
    const QString text = fileText(path);
    // Exactly one newline followed by '[' means the [Settings] header is the only header after the
    // first line, so no key opened a section of its own.
    EXPECT_EQ(text.count(u'\n' + u"["_s), 1) << text.toStdString();
    EXPECT_TRUE(text.startsWith(u"[CustomCaptions]\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"\n[Settings]\nWidth=640\n"_s)) << text.toStdString();
    // There is one '=' per written line, so the '=' inside the key "a=b;c#d,e" must be stored
    // escaped.
    EXPECT_EQ(text.count(u'='), keys.size() + 1) << text.toStdString();
}

TEST_F(NativeSettingsStoreTest, ValuesRoundTripThroughTheFile) {
    // These values are ones the INI format treats specially: commas that would make lists, quotes,
    // backslashes, a leading '@', line breaks, tabs and leading or trailing spaces. Each must come
    // back as the same single string.
    const QStringList values = {
        u"a, b"_s,       u"\"quoted\""_s, u"100%"_s,       u"C:\\Games\\nes"_s,
        u"  padded  "_s, u""_s,           u"semi;colon"_s, u"=equals"_s,
        u"#hash"_s,      u"@at"_s,        u"@Invalid()"_s, u"line\nbreak"_s,
        u"tab\there"_s,  u"日本 été"_s,   u"\\"_s,         u"a,b,c"_s,
    };
    {
        NativeSettingsStore store(path);
        for (int i = 0; i < values.size(); ++i)
            store.write(Settings, u"Value%1"_s.arg(i), values[i]);
        store.commit();
    }
    NativeSettingsStore fresh(path);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(fresh.read(Settings, u"Value%1"_s.arg(i), u"absent"_s), values[i])
            << values[i].toStdString();
}

// This is a file as a person would write it, with a comment line and a comma-separated value both
// unquoted and quoted.
TEST_F(NativeSettingsStoreTest, ReadsHandWrittenFilesWithCommentsAndLists) {
    testing::WriteFile(path, "# written by hand\n"
                             "[Settings]\n"
                             "List=a, b\n"
                             "Quoted=\"x, y\"\n"
                             "Plain=hello\n");
    NativeSettingsStore store(path);
    EXPECT_EQ(errorNumber([&] { store.checkReadable(); }), 0);
    // The unquoted list reads back as the text it was written as, and the quoted one without its
    // quotes.
    EXPECT_EQ(store.read(Settings, u"List"_s, {}), u"a, b"_s);
    EXPECT_EQ(store.read(Settings, u"Quoted"_s, {}), u"x, y"_s);
    EXPECT_EQ(store.read(Settings, u"Plain"_s, {}), u"hello"_s);

    // The comment does not make a later commit look failed.
    store.write(Settings, u"Added"_s, u"1"_s);
    EXPECT_EQ(errorNumber([&] { store.commit(); }), 0);
    NativeSettingsStore fresh(path);
    EXPECT_EQ(fresh.read(Settings, u"Added"_s, {}), u"1"_s);
    // The rewrite on commit keeps keys already in the file.
    EXPECT_EQ(fresh.read(Settings, u"Plain"_s, {}), u"hello"_s);
}

TEST_F(NativeSettingsStoreTest, MissingFileReadsAsEmpty) {
    NativeSettingsStore store(path);
    EXPECT_EQ(errorNumber([&] { store.checkReadable(); }), 0);
    EXPECT_EQ(store.read(Settings, u"Width"_s, u"fallback"_s), u"fallback"_s);
    // location() reports the given path even when no file exists there.
    EXPECT_EQ(store.location(), path);
    EXPECT_FALSE(QFile::exists(path)); // reading creates nothing
}

TEST_F(NativeSettingsStoreTest, UnreadableFileIsReported) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Vantro.conf"_s)); // a folder where the file should be
    NativeSettingsStore store(path);
    QString description;
    // A folder at the file's path cannot be read as settings, and the error must name the path.
    EXPECT_EQ(errorNumber([&] { store.checkReadable(); }, &description),
              ErrorNumber::PathFileAccessError);
    EXPECT_TRUE(description.contains(path)) << description.toStdString();
}

// Opened on a worker thread, the store reads what one opened here reads, and then works here as
// one made here does: commits, and the save QSettings makes by itself from this thread's loop.
TEST_F(NativeSettingsStoreTest, OpenedInTheBackgroundItWorksAsOneOpenedHere) {
    {
        NativeSettingsStore seed(path);
        seed.write(Captions, u"a.nes"_s, u"Title A"_s);
        seed.write(Settings, u"Width"_s, u"640"_s);
        seed.commit();
    }
    // The local pool is destroyed at the end of the test, after every background open has
    // finished.
    QThreadPool worker;
    const std::unique_ptr<NativeSettingsStore> store =
        NativeSettingsStore::openInBackground(path, {Settings, Captions}, worker).get();
    EXPECT_EQ(errorNumber([&] { store->checkReadable(); }), 0);
    EXPECT_EQ(store->location(), path);
    EXPECT_EQ(store->read(Captions, u"a.nes"_s, u"absent"_s), u"Title A"_s);
    EXPECT_EQ(store->read(Settings, u"Width"_s, {}), u"640"_s);
    EXPECT_EQ(store->read(Settings, u"Height"_s, u"absent"_s), u"absent"_s);

    store->write(Settings, u"Height"_s, u"480"_s);
    // commit writes at once, so the file holds the new key immediately afterwards.
    store->commit();
    EXPECT_TRUE(fileText(path).contains(u"Height=480"_s)) << fileText(path).toStdString();
    // No commit follows this write; the loop runs this thread's events until QSettings saves by
    // itself, for at most ten seconds.
    store->write(Settings, u"Left"_s, u"10"_s);
    QDeadlineTimer saved(10'000);
    while (!fileText(path).contains(u"Left=10"_s) && !saved.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(fileText(path).contains(u"Left=10"_s)) << "not saved from this thread's loop";

    // A missing file reads as empty; a file that cannot be read is reported.
    const QString missing = dir.filePath(u"missing.conf"_s);
    const auto empty = NativeSettingsStore::openInBackground(missing, {Settings}, worker).get();
    EXPECT_EQ(empty->read(Settings, u"Width"_s, u"fallback"_s), u"fallback"_s);
    // An empty store opened in the background, like one opened here, creates no file.
    EXPECT_FALSE(QFile::exists(missing));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.conf"_s));
    const auto unreadable =
        NativeSettingsStore::openInBackground(dir.filePath(u"folder.conf"_s), {Settings}, worker)
            .get();
    // The folder-named file is only reported when checkReadable is called on the calling thread,
    // not while opening.
    EXPECT_EQ(errorNumber([&] { unreadable->checkReadable(); }), ErrorNumber::PathFileAccessError);
}

TEST_F(NativeSettingsStoreTest, CommitClearsALockLeftEmptyByAKilledWriter) {
    // An empty lock file is what a writer leaves when it is killed after creating the lock and
    // before writing its process id.
    testing::WriteFile(path + u".lock"_s, QByteArray());
    QElapsedTimer clock;
    clock.start();
    NativeSettingsStore store(path);
    store.write(u"Settings"_s, u"EmuExe"_s, u"/x"_s);
    store.commit();
    // Without clearing, QSettings would wait out the lock's 30-second stale time.
    EXPECT_LT(clock.elapsed(), 15'000);
    EXPECT_FALSE(QFile::exists(path + u".lock"_s));
    EXPECT_EQ(NativeSettingsStore(path).read(u"Settings"_s, u"EmuExe"_s, {}), u"/x"_s);
}

TEST_F(NativeSettingsStoreTest, CommitNeverRemovesALockThatAnotherWriterHolds) {
    VANTRO_NEEDS_POSIX_HOST(Flock);
    // Another writer has just created its lock file, which is still empty: QLockFile creates
    // the file, takes flock() on it and only then writes its process id. The writer keeps it so
    // for longer than a second, then lets it go as QLockFile does. A commit meanwhile must wait
    // for it, not take it away.
    const QByteArray lockPath = QFile::encodeName(path + u".lock"_s);
    // The guard file is what a store of ours locks during its commit, before it locks its new lock
    // file.
    const QByteArray guardPath = QFile::encodeName(path + u".guard"_s);
    const struct {
        const char* name;
        bool flockOnLock; // past QLockFile's flock()
        bool holdsGuard;  // another store of ours in its commit
    } rows[] = {
        {"a writer that holds its lock file", true, false},
        {"a store of ours in its commit, before it locks its new lock file", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Removing the settings file gives every row the same start.
        QFile::remove(path);
        int ready[2];
        // The pipe lets the parent wait until the child has made its lock before committing.
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        // The child uses only plain system calls and _exit, never gtest, and exit code 2 means it
        // could not set up its lock.
        if (writer == 0) {
            ::close(ready[0]);
            const int guard = ::open(guardPath.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
            if (row.holdsGuard && (guard < 0 || ::flock(guard, LOCK_EX | LOCK_NB) != 0))
                ::_exit(2);
            const int fd =
                ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 || (row.flockOnLock && ::flock(fd, LOCK_EX | LOCK_NB) != 0))
                ::_exit(2);
            [[maybe_unused]] const auto told = ::write(ready[1], "h", 1);
            ::usleep(1'500'000);
            struct stat held {};
            struct stat named {};
            // If a commit deleted or replaced the lock file, the path would name no file or
            // another inode, and the child exits with 1.
            const bool intact = ::fstat(fd, &held) == 0 &&
                                ::stat(lockPath.constData(), &named) == 0 &&
                                held.st_ino == named.st_ino;
            ::close(fd);
            ::unlink(lockPath.constData());
            ::_exit(intact ? 0 : 1);
        }
        ::close(ready[1]);
        char told = 0;
        // If the child exits without writing, read returns 0 because the parent has already closed
        // its write end.
        const auto got = ::read(ready[0], &told, 1);
        ::close(ready[0]);
        if (got != 1) {
            ::waitpid(writer, nullptr, 0);
            FAIL() << "the writer did not make its lock";
        }

        NativeSettingsStore store(path);
        store.write(Settings, u"EmuExe"_s, QString::fromLatin1(row.name));
        // The commit must wait out the child's hold and then succeed.
        EXPECT_EQ(errorNumber([&] { store.commit(); }), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the lock was taken from its writer";
        EXPECT_EQ(NativeSettingsStore(path).read(Settings, u"EmuExe"_s, {}),
                  QString::fromLatin1(row.name));
        // After the writer lets go and the commit finishes, no lock file is left behind.
        EXPECT_FALSE(QFile::exists(path + u".lock"_s));
    }
}

TEST_F(NativeSettingsStoreTest, FailedCommitIsReported) {
    const struct {
        const char* name;
        std::function<QString()> prepare;                  // gives the store's path
        std::function<void(NativeSettingsStore&)> breakIt; // runs before the failing commit
    } cases[] = {
        {"folder is a file",
         [&] {
             // A plain file stands where the store's folder should be, so the settings file cannot
             // be created.
             testing::WriteFile(dir.filePath(u"file"_s), "x");
             return dir.filePath(u"file/Vantro.conf"_s);
         },
         [](NativeSettingsStore&) {}},
        {"file is a folder",
         [&] {
             // mkpath makes Vantro.conf itself a folder.
             QDir(dir.path()).mkpath(u"folder/Vantro.conf"_s);
             return dir.filePath(u"folder/Vantro.conf"_s);
         },
         [](NativeSettingsStore&) {}},
        // QSettings keeps the first error it met, here the comment's FormatError, so a later
        // failure to write does not show in status().
        {"folder replaced after a commit of a file with a comment",
         [&] {
             QDir(dir.path()).mkdir(u"gone"_s);
             testing::WriteFile(dir.filePath(u"gone/Vantro.conf"_s),
                                "# comment\n[Settings]\nA=1\n");
             return dir.filePath(u"gone/Vantro.conf"_s);
         },
         [&](NativeSettingsStore& store) {
             // This first commit meets the comment line. The folder is then replaced by a file, so
             // the next commit has nowhere to write.
             store.commit();
             QDir(dir.filePath(u"gone"_s)).removeRecursively();
             testing::WriteFile(dir.filePath(u"gone"_s), "now a file");
             store.write(Settings, u"Height"_s, u"480"_s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString storePath = c.prepare();
        NativeSettingsStore store(storePath);
        store.write(Settings, u"Width"_s, u"640"_s);
        c.breakIt(store);
        QString description;
        // Every case must throw PathFileAccessError, with a description that names the store's
        // path.
        EXPECT_EQ(errorNumber([&] { store.commit(); }, &description),
                  ErrorNumber::PathFileAccessError);
        EXPECT_TRUE(description.contains(storePath)) << description.toStdString();
    }
}

TEST(NativeSettingsStore, DefaultFileIsInTheUsersConfigurationFolder) {
    // On Linux with default XDG settings, this is ~/.config/Vantro/Vantro.conf.
    EXPECT_EQ(NativeSettingsStore::defaultFilePath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  u"/Vantro/Vantro.conf"_s);
}

} // namespace
} // namespace vantro::host
