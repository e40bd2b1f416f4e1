/*
 * Checks NativeFileSystem against a real temporary folder built with POSIX calls. It covers file
 * and folder listings with hidden names, links and names that are not UTF-8; the number and the
 * path in each thrown error; reads bounded by MaxReadFileSize and heads that do not block; facts
 * and stamps to the nanosecond; changing folders; and writes that replace a file whole. A fixture
 * gives each test a fresh ByteTempDir and builds paths from its bytes. Cases that could block, use
 * up memory, lose the current folder or need another user run in a forked child through
 * RunInChild, which sends problems back as text.
 */
#include "host/native_file_system.h"

#include "byte_paths.h"
#include "common/runtime_error.h"
#include "host/file_names.h"
#include "support/files.h"
#include "support/forked_child.h"
#include "support/posix_host_only.h"

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace vantro::host {
namespace {

using namespace Qt::StringLiterals;

// The error thrown by `action` (number and description), or number 0 when it throws none.
struct Thrown {
    int number = 0;
    QString description;
};
// Works like an error probe but also keeps the description, so callers can check that the failing
// path is named in it.
Thrown thrownBy(const std::function<void()>& action) {
    try {
        action();
    } catch (const RuntimeError& error) {
        return {error.number(), error.description()};
    }
    return {};
}

class NativeFileSystemTest : public ::testing::Test {
protected:
    testing::ByteTempDir dir;
    // Declared after dir because members are set up in declaration order; root reads dir.path(),
    // so dir must exist first.
    QByteArray root = dir.path();
    NativeFileSystem files;

    // Joins raw bytes before decoding, so a relative part that is not UTF-8 reaches files in the
    // form DecodeFileName gives.
    QString path(const QByteArray& relative) const { return DecodeFileName(root + '/' + relative); }
};

TEST_F(NativeFileSystemTest, ListsFilesButNotHiddenOnesOrFolders) {
    testing::WriteFile(root + "/b.nes", "b");
    testing::WriteFile(root + "/A.nes", "A");
    testing::WriteFile(root + "/\xC3\xA9t\xC3\xA9 (E).nes", "utf-8");
    // A newline inside a name must survive listing and opening.
    testing::WriteFile(root + "/new\nline.nes", "newline");
    testing::WriteFile(root + "/.hidden.nes", "hidden");
    // A folder with a file-like name must not be listed as a file.
    ASSERT_EQ(::mkdir(root + "/folder.nes", 0755), 0);
    ASSERT_EQ(::mkdir(root + "/.hidden-folder", 0755), 0);
    // A link to a file is listed. Links to a folder and dangling links are not, and neither are
    // dot names.
    ASSERT_EQ(::symlink("b.nes", root + "/link.nes"), 0);
    ASSERT_EQ(::symlink("folder.nes", root + "/folder-link"), 0);
    ASSERT_EQ(::symlink("missing.nes", root + "/dangling.nes"), 0);

    QStringList names = files.listFiles(DecodeFileName(root)).toStringList();
    // Both lists are sorted, so the listing's order is not checked.
    names.sort();
    QStringList expected = {u"A.nes"_s, u"b.nes"_s, u"link.nes"_s, u"new\nline.nes"_s,
                            u"été (E).nes"_s};
    expected.sort();
    EXPECT_EQ(names, expected);

    // Every listed name opens as it is.
    const QMap<QString, QByteArray> contents = {{u"A.nes"_s, "A"},
                                                {u"b.nes"_s, "b"},
                                                {u"link.nes"_s, "b"},
                                                {u"new\nline.nes"_s, "newline"},
                                                {u"été (E).nes"_s, "utf-8"}};
    // link.nes reads b.nes's content through the link.
    for (const QString& name : names)
        EXPECT_EQ(files.readFile(DecodeFileName(root) + u'/' + name), contents.value(name))
            << DisplayFileName(name).toStdString();
}

// Only folders and links that reach folders count. file-link and dangling are left out, and
// .hidden shows only when hidden names are asked for.
TEST_F(NativeFileSystemTest, ListsFoldersAndLinksToThemAndHiddenOnesWhenAsked) {
    const QByteArray utf8 = "caf\xC3\xA9";
    ASSERT_EQ(::mkdir(root + "/" + utf8, 0755), 0);
    ASSERT_EQ(::mkdir(root + "/plain", 0755), 0);
    ASSERT_EQ(::mkdir(root + "/.hidden", 0755), 0);
    testing::WriteFile(root + "/file.nes", "x");
    ASSERT_EQ(::symlink("plain", root + "/folder-link"), 0);
    ASSERT_EQ(::symlink("file.nes", root + "/file-link"), 0);
    ASSERT_EQ(::symlink("missing", root + "/dangling"), 0);

    QStringList names = files.listFolders(DecodeFileName(root), false).toStringList();
    names.sort();
    QStringList expected = {u"café"_s, u"folder-link"_s, u"plain"_s};
    expected.sort();
    EXPECT_EQ(names, expected);

    names = files.listFolders(DecodeFileName(root), true).toStringList();
    names.sort();
    expected << u".hidden"_s;
    expected.sort();
    EXPECT_EQ(names, expected);

    // As listFiles, a folder that is not there is not found.
    for (const QString& missing : {path("missing"), path("file.nes")}) {
        const Thrown thrown = thrownBy([&] { files.listFolders(missing, true); });
        EXPECT_EQ(thrown.number, ErrorNumber::PathNotFound) << missing.toStdString();
        EXPECT_TRUE(thrown.description.contains(missing)) << thrown.description.toStdString();
    }
}

// Names that are not valid UTF-8 are listed and open by their exact bytes, files and folders.
TEST_F(NativeFileSystemTest, ListsAndOpensNamesThatAreNotTextByTheirBytes) {
    // Skips on hosts that cannot hold names that are not UTF-8.
    VANTRO_NEEDS_POSIX_HOST(ByteNames);
    const QByteArray file = "\xE9t\xE9 (E).nes"; // Latin-1, not valid UTF-8
    const QByteArray folder = "caf\xE9";
    testing::WriteFile(root + "/" + file, "latin");
    testing::WriteFile(root + "/plain.nes", "plain");
    ASSERT_EQ(::mkdir(root + "/" + folder, 0755), 0);

    QStringList names = files.listFiles(DecodeFileName(root)).toStringList();
    names.sort();
    EXPECT_EQ(names, QStringList({u"plain.nes"_s, DecodeFileName(file)}));
    // Opening the decoded name reaches the file created from the raw bytes.
    EXPECT_EQ(files.readFile(DecodeFileName(root + "/" + file)), "latin");

    names = files.listFolders(DecodeFileName(root), true).toStringList();
    EXPECT_EQ(names, QStringList{DecodeFileName(folder)});
    // Every listed name gives back the exact bytes of the folder's name.
    EXPECT_EQ(EncodeFileName(names.value(0)), folder);
}

// Where the toolkit-only form cannot reach a name that is not valid UTF-8, it leaves it out of
// the listing rather than list a name that opens nothing (the README's "Portability").
TEST_F(NativeFileSystemTest, ListsANameThatIsNotTextOnlyWhereItCanBeOpened) {
    // Runs on every host; only the expected listing depends on QtOnlyHost.
    testing::WriteFile(root + "/plain.nes", "plain");
    testing::WriteFile(root + "/\xE9t\xE9.nes", "latin");
    QStringList names = files.listFiles(DecodeFileName(root)).toStringList();
    names.sort();
    QStringList expected{u"plain.nes"_s};
    if (!testing::QtOnlyHost)
        expected << DecodeFileName("\xE9t\xE9.nes");
    EXPECT_EQ(names, expected);
    // Every name listed must open, so a name that was listed but cannot be reached fails here.
    for (const QString& name : names)
        EXPECT_NO_THROW(files.readFile(DecodeFileName(root) + u'/' + name));
}

// Each row gives the action, the expected number and the text the message must contain. A missing
// leaf gives FileNotFound, while a missing or file parent gives PathNotFound.
TEST_F(NativeFileSystemTest, ReportsMissingAndUnreadablePaths) {
    testing::WriteFile(root + "/file.nes", "x");
    const struct {
        const char* name;
        std::function<void()> action;
        int number;
        QString shownPath;
    } cases[] = {
        {"list a missing folder", [&] { files.listFiles(path("missing")); },
         ErrorNumber::PathNotFound, path("missing")},
        {"list a file", [&] { files.listFiles(path("file.nes")); }, ErrorNumber::PathNotFound,
         path("file.nes")},
        {"read a missing file", [&] { files.readFile(path("missing.nes")); },
         ErrorNumber::FileNotFound, path("missing.nes")},
        {"read in a missing folder", [&] { files.readFile(path("missing/a.nes")); },
         ErrorNumber::PathNotFound, path("missing/a.nes")},
        {"read under a file", [&] { files.readFile(path("file.nes/a.nes")); },
         ErrorNumber::PathNotFound, path("file.nes/a.nes")},
        {"read a folder", [&] { files.readFile(DecodeFileName(root)); },
         ErrorNumber::PathFileAccessError, DecodeFileName(root)},
        {"change to a missing folder", [&] { files.changeFolder(path("missing")); },
         ErrorNumber::PathNotFound, path("missing")},
        {"change to a file", [&] { files.changeFolder(path("file.nes")); },
         ErrorNumber::PathNotFound, path("file.nes")},
        {"read with an undecodable name", [&] { files.readFile(path("\xE9.nes")); },
         ErrorNumber::FileNotFound, DisplayFileName(path("\xE9.nes"))},
    };
    for (const auto& c : cases) {
        // Failures below are labelled with the row's name.
        SCOPED_TRACE(c.name);
        const Thrown thrown = thrownBy(c.action);
        EXPECT_EQ(thrown.number, c.number);
        EXPECT_TRUE(thrown.description.contains(c.shownPath)) << thrown.description.toStdString();
    }
}

TEST_F(NativeFileSystemTest, ReadsOnlyRegularFilesUpToTheLimitAndNeverBlocks) {
    // Snapshots named after a ROM that are not pictures to read: each must give an error other
    // than 76 (the snapshot viewer then tries the next format), at once.
    ASSERT_EQ(::mkfifo(root + "/Game.bmp", 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", root + "/Game.gif"), 0);
    // Sparse files: their size costs no disk.
    const auto sized = [&](const QByteArray& name, qint64 size) {
        testing::WriteFile(root + '/' + name, {});
        ASSERT_EQ(::truncate(root + '/' + name, off_t(size)), 0);
    };
    // One byte over the limit is refused, while a file of exactly MaxReadFileSize is read whole,
    // so the limit itself is allowed.
    sized("Game.jpg", MaxReadFileSize + 1);
    sized("Game.png", MaxReadFileSize);
    const struct {
        const char* name;
        QByteArray file;
        int number;    // 0: read
        qint64 length; // of what was read
    } cases[] = {
        {"a FIFO without a writer", "Game.bmp", ErrorNumber::PathFileAccessError, 0},
        {"a link to an endless device", "Game.gif", ErrorNumber::PathFileAccessError, 0},
        {"a file one byte larger than the limit", "Game.jpg", ErrorNumber::PathFileAccessError, 0},
        {"a file as large as the limit", "Game.png", 0, MaxReadFileSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In a child with a time and a memory limit, so that a read that blocks or eats all
        // memory fails the test instead of hanging it.
        const testing::ChildReport report = testing::RunInChild(
            [&] {
                QStringList problems;
                qint64 length = 0;
                const Thrown thrown =
                    thrownBy([&] { length = files.readFile(path(c.file)).size(); });
                if (thrown.number != c.number)
                    problems << u"error %1, not %2: %3"_s.arg(thrown.number)
                                    .arg(c.number)
                                    .arg(thrown.description);
                // A failing read must also name its path in the description.
                if (c.number != 0 && !thrown.description.contains(path(c.file)))
                    problems << u"the path is not named: "_s + thrown.description;
                if (length != c.length)
                    problems << u"read %1 bytes"_s.arg(length);
                return problems;
            },
            {.seconds = 10, .memoryBytes = qint64(512) * 1024 * 1024});
        EXPECT_TRUE(report.text.isEmpty()) << report.text.toStdString();
    }
}

// Each case asks for a 16-byte head and runs in a child limited to 10 seconds and 64 MiB.
TEST_F(NativeFileSystemTest, ReadsTheHeadOfAnyRegularFileAndNeverBlocks) {
    ASSERT_EQ(::mkfifo(root + "/rom.fifo", 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", root + "/rom.dev"), 0);
    ASSERT_EQ(::mkdir(root + "/rom.dir", 0755), 0);
    testing::WriteFile(root + "/rom.short", "NES");
    // 4 + 16 = 20 bytes of content.
    testing::WriteFile(root + "/rom.huge", "NES\x1A"
                                           "0123456789ABCDEF");
    // Extended without writing to 4 × MaxReadFileSize; the first 20 bytes stay as written.
    ASSERT_EQ(::truncate(root + "/rom.huge", off_t(MaxReadFileSize * 4)), 0); // sparse
    ASSERT_EQ(::symlink("rom.short", root + "/rom.link"), 0);
    // For rom.huge a 16-byte head is "NES\x1A" plus the first 12 digits, with the full sparse
    // size, so a head works where readFile refuses. A 3-byte file gives its 3 bytes. Failing cases
    // leave the head at its default: no bytes, size 0.
    const struct {
        const char* name;
        QByteArray file;
        int number; // 0: read
        QByteArray head;
        qint64 size;
    } cases[] = {
        {"a file larger than readFile takes", "rom.huge", 0,
         "NES\x1A"
         "0123456789AB",
         MaxReadFileSize * 4},
        {"a file shorter than asked for", "rom.short", 0, "NES", 3},
        {"a link to a file", "rom.link", 0, "NES", 3},
        {"a FIFO without a writer", "rom.fifo", ErrorNumber::PathFileAccessError, {}, 0},
        {"a link to an endless device", "rom.dev", ErrorNumber::PathFileAccessError, {}, 0},
        {"a folder", "rom.dir", ErrorNumber::PathFileAccessError, {}, 0},
        {"a missing file", "missing.nes", ErrorNumber::FileNotFound, {}, 0},
        {"a missing folder", "missing/rom.nes", ErrorNumber::PathNotFound, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::ChildReport report = testing::RunInChild(
            [&] {
                QStringList problems;
                FileHead head;
                const Thrown thrown =
                    thrownBy([&] { head = files.readFileHead(path(c.file), 16); });
                if (thrown.number != c.number)
                    problems << u"error %1, not %2: %3"_s.arg(thrown.number)
                                    .arg(c.number)
                                    .arg(thrown.description);
                if (head.bytes != c.head)
                    problems << u"read "_s + QString::fromLatin1(head.bytes.toHex());
                // On success the facts in the head must equal what fileFacts reports on its own.
                if (c.number == 0 && head.facts != files.fileFacts(path(c.file)))
                    problems << u"facts differ from fileFacts"_s;
                if (head.facts.size != c.size)
                    problems << u"size %1"_s.arg(head.facts.size);
                return problems;
            },
            {.seconds = 10, .memoryBytes = qint64(64) * 1024 * 1024});
        EXPECT_TRUE(report.text.isEmpty()) << report.text.toStdString();
    }

    // Facts without reading: nothing for a missing file, not regular for the others.
    EXPECT_EQ(files.fileFacts(path("missing.nes")), std::nullopt);
    for (const QByteArray& other :
         {QByteArray("rom.fifo"), QByteArray("rom.dev"), QByteArray("rom.dir")}) {
        SCOPED_TRACE(other.constData());
        const std::optional<FileFacts> facts = files.fileFacts(path(other));
        ASSERT_TRUE(facts.has_value());
        EXPECT_FALSE(facts->regular);
    }
    // Access and modification times are both set to 1,000,000 s and 5,000,000 ns.
    const timespec times[2] = {{1'000'000, 5'000'000}, {1'000'000, 5'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, root + "/rom.short", times, 0), 0);
    // Size 3, a time of 1,000,000 × 10^9 + 5,000,000 = 1,000,000,005,000,000 ns, and regular.
    EXPECT_EQ(files.fileFacts(path("rom.short")), (FileFacts{3, 1'000'000'005'000'000, true}));
}

// A head asked for far beyond the file's end costs the file's size in memory, not the count; and
// a file whose size says nothing (procfs gives 0) is still read whole.
TEST_F(NativeFileSystemTest, ReadsAHeadLongerThanTheFileInTheFilesRoom) {
    // 4 + 100,000 = 100,004 bytes.
    const QByteArray rom = QByteArray("NES\x1A") + QByteArray(100'000, 'r');
    testing::WriteFile(root + "/rom.nes", rom);
    const testing::ChildReport report = testing::RunInChild(
        [&] {
            QStringList problems;
            // Asks for 2^32 = 4,294,967,296 bytes in a child limited to 64 MiB, so setting aside
            // the asked count would fail; only the file's 100,004 bytes may be used.
            const FileHead head = files.readFileHead(path("rom.nes"), qsizetype(1) << 32);
            if (head.bytes != rom)
                problems << u"read %1 bytes"_s.arg(head.bytes.size());
            // readFile must not come back empty, and a head of up to 1 MiB must return the same
            // bytes.
            const QByteArray version = files.readFile(u"/proc/version"_s);
            if (version.isEmpty() ||
                files.readFileHead(u"/proc/version"_s, qsizetype(1) << 20).bytes != version)
                problems << u"/proc/version read short"_s;
            return problems;
        },
        {.seconds = 10, .memoryBytes = qint64(64) * 1024 * 1024});
    EXPECT_TRUE(report.text.isEmpty()) << report.text.toStdString();
}

// Changes to `name` in the test's folder and back; gives what currentFolder said there.
QString currentFolderIn(NativeFileSystem& files, const QByteArray& root, const QByteArray& name) {
    // Saves the folder to come back to; the later check confirms the return worked, so other tests
    // keep the process's original folder.
    const QString before = files.currentFolder();
    EXPECT_EQ(::mkdir(root + "/" + name, 0755), 0);
    const QString target = DecodeFileName(root + "/" + name);
    files.changeDrive(target); // nothing to do here
    files.changeFolder(target);
    const QString now = files.currentFolder();
    files.changeFolder(before);
    EXPECT_EQ(files.currentFolder(), before);
    return now;
}

// A UTF-8 folder name is reported back exactly as path() builds it.
TEST_F(NativeFileSystemTest, ChangesAndReportsTheCurrentFolder) {
    EXPECT_EQ(currentFolderIn(files, root, "\xC3\xA9t\xC3\xA9 folder"),
              path("\xC3\xA9t\xC3\xA9 folder"));
}

TEST_F(NativeFileSystemTest, ChangesToAndReportsACurrentFolderWhoseNameIsNotText) {
    // Skips where names that are not UTF-8 cannot be used.
    VANTRO_NEEDS_POSIX_HOST(ByteNames);
    EXPECT_EQ(currentFolderIn(files, root, "\xE9t\xE9 folder"), path("\xE9t\xE9 folder"));
}

TEST_F(NativeFileSystemTest, ReportsNoCurrentFolderWhenItWasRemoved) {
    // In a child, whose current folder can be taken away without harm to the others.
    const testing::ChildReport report = testing::RunInChild([&] {
        const QByteArray gone = root + "/gone";
        // Any failed setup step is reported as a problem instead of running the check.
        if (::mkdir(gone.constData(), 0755) != 0 || ::chdir(gone.constData()) != 0 ||
            ::rmdir(gone.constData()) != 0)
            return QStringList{u"could not remove the current folder"_s};
        const Thrown thrown = thrownBy([&] { files.currentFolder(); });
        if (thrown.number != ErrorNumber::PathFileAccessError)
            return QStringList{u"error %1: %2"_s.arg(thrown.number).arg(thrown.description)};
        return QStringList();
    });
    EXPECT_TRUE(report.text.isEmpty()) << report.text.toStdString();
}

TEST_F(NativeFileSystemTest, ExistsAndFolderStamp) {
    testing::WriteFile(root + "/file.nes", "x");
    EXPECT_TRUE(files.exists(path("file.nes")));
    // The test folder itself exists, so exists answers for folders too.
    EXPECT_TRUE(files.exists(DecodeFileName(root)));
    EXPECT_FALSE(files.exists(path("missing.nes")));

    // Whole milliseconds, unlike the later test that needs nanosecond times: 1,700,000,000 s and
    // 123,000,000 ns give 1,700,000,000,123,000,000 ns.
    const timespec stamp{1'700'000'000, 123'000'000};
    const timespec times[2] = {stamp, stamp};
    ASSERT_EQ(::utimensat(AT_FDCWD, root.constData(), times, 0), 0);
    EXPECT_EQ(files.folderStamp(DecodeFileName(root)), 1'700'000'000'123'000'000);
    // A missing folder has stamp -1.
    EXPECT_EQ(files.folderStamp(path("missing")), -1);
}

// Every missing level of a/b/c is created, and the writeFile after it proves the deepest level is
// usable.
TEST_F(NativeFileSystemTest, MakeFolderMakesEveryMissingFolderAndRefusesAFileInTheWay) {
    files.makeFolder(path("a/b/c"));
    files.makeFolder(path("a/b/c")); // there already: nothing to do
    files.writeFile(path("a/b/c/cache"), "x");
    EXPECT_EQ(files.readFile(path("a/b/c/cache")), "x");

    testing::WriteFile(root + "/file", "x");
    // Both a file at the path and a file as a parent are refused with PathFileAccessError.
    for (const char* inTheWay : {"file", "file/sub"}) {
        SCOPED_TRACE(inTheWay);
        try {
            files.makeFolder(path(inTheWay));
            // Reached only when makeFolder returned without throwing.
            ADD_FAILURE() << "made a folder where a file is";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), ErrorNumber::PathFileAccessError);
        }
    }
}

TEST_F(NativeFileSystemTest, FileFactsAndFolderStampKeepTheNanoseconds) {
    VANTRO_NEEDS_POSIX_HOST(NanosecondTimes);
    testing::WriteFile(root + "/file.nes", "x");
    // Needs the full nanoseconds: 1,700,000,000 s and 123,456,789 ns give
    // 1,700,000,000,123,456,789 ns.
    const timespec stamp{1'700'000'000, 123'456'789};
    const timespec times[2] = {stamp, stamp};
    ASSERT_EQ(::utimensat(AT_FDCWD, root + "/file.nes", times, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, root.constData(), times, 0), 0);
    // Size 1 for "x", and regular.
    EXPECT_EQ(files.fileFacts(path("file.nes")), (FileFacts{1, 1'700'000'000'123'456'789, true}));
    EXPECT_EQ(files.folderStamp(DecodeFileName(root)), 1'700'000'000'123'456'789);
}

TEST_F(NativeFileSystemTest, WriteFileReplacesTheContentAtOnce) {
    const QByteArray target = root + "/\xC3\xA9t\xC3\xA9.sav";
    const QString name = DecodeFileName(target);
    files.writeFile(name, "first");
    EXPECT_EQ(files.readFile(name), "first");
    ASSERT_EQ(::chmod(target.constData(), 0640), 0);
    // A hard link shares the first file's content, so it shows whether the second write changed
    // that content or put a new file in its place.
    ASSERT_EQ(::link(target.constData(), root + "/old-link"), 0);

    // The length 13 is given because the content holds a NUL: "second" is 6, the NUL 1 and
    // "binary" 6.
    files.writeFile(name, QByteArray("second\0binary", 13));
    EXPECT_EQ(files.readFile(name), QByteArray("second\0binary", 13));
    // A new file took the old one's place: the old content was never rewritten in place.
    EXPECT_EQ(files.readFile(path("old-link")), "first");
    struct stat info {};
    ASSERT_EQ(::stat(target.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u); // permissions kept
    // Only the two names remain, so nothing temporary is left beside the target.
    EXPECT_EQ(testing::namesIn(root), QByteArrayList({"old-link", "\xC3\xA9t\xC3\xA9.sav"}))
        << "no temporary file is left";
}

TEST_F(NativeFileSystemTest, WritesAFileWhoseNameIsNotTextByItsBytes) {
    VANTRO_NEEDS_POSIX_HOST(ByteNames);
    const QString name = path("\xE9t\xE9.sav");
    files.writeFile(name, "first");
    // Writing twice also replaces a file whose name is not UTF-8, and still leaves a single name.
    files.writeFile(name, "second");
    EXPECT_EQ(files.readFile(name), "second");
    EXPECT_EQ(testing::namesIn(root), QByteArrayList{"\xE9t\xE9.sav"});
}

// Plain POSIX helpers for a forked child, where gtest's assertions would be lost (and
// testing::PutFile).
QByteArray contentOf(const QByteArray& path) {
    QByteArray content;
    // O_NONBLOCK keeps the open from waiting on a FIFO. The marker text makes any comparison with
    // real content fail visibly.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "(cannot open)";
    char buffer[4096];
    ssize_t count = 0;
    // Reads in 4096-byte pieces until end of file or an error.
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, count);
    ::close(fd);
    return content;
}
struct stat statOf(const QByteArray& path, bool followLinks = true) {
    struct stat info {};
    // lstat looks at a link itself. On failure st_mode becomes 0, so every S_IS check on it is
    // false.
    if ((followLinks ? ::stat(path.constData(), &info) : ::lstat(path.constData(), &info)) != 0)
        info.st_mode = 0;
    return info;
}

// When running as root, the test folder is handed to nobody, so the child running as nobody can
// create its row folders.
TEST_F(NativeFileSystemTest, WriteFileGoesThroughLinksKeepsPermissionsAndRefusesReadOnlyFiles) {
    // As the user nobody, since root may write any file and any folder whatever its mode.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(root.constData(), testing::Nobody, testing::Nobody), 0);
    }
    const testing::ChildReport report = testing::RunInChild(
        [&] {
            QStringList problems;
            const auto expect = [&](bool ok, const char* row, const QString& what) {
                if (!ok)
                    problems << QString::fromLatin1(row) + u": "_s + what;
            };
            const struct {
                const char* name;
                // prepare builds a row's files and reports whether that worked. check inspects the
                // result after the write.
                std::function<bool(const QByteArray& dir)> prepare;
                int number; // 0: written
                std::function<void(const QByteArray& dir, const char* row)> check;
            } rows[] = {
                {"a chain of links is followed to its file, and stays",
                 [](const QByteArray& dir) {
                     return ::mkdir(dir + "/real", 0755) == 0 &&
                            testing::PutFile(dir + "/real/target.ini", "old") &&
                            ::symlink("real/target.ini", dir + "/second") == 0 &&
                            ::symlink("second", dir + "/Vantro.ini") == 0;
                 },
                 0,
                 [&](const QByteArray& dir, const char* row) {
                     // The chain ends at real/target.ini, which takes the new content. Both links
                     // stay links, and no other name is left beside the target.
                     expect(contentOf(dir + "/real/target.ini") == "new", row, u"target"_s);
                     expect(S_ISLNK(statOf(dir + "/Vantro.ini", false).st_mode), row,
                            u"the link was replaced"_s);
                     expect(S_ISLNK(statOf(dir + "/second", false).st_mode), row,
                            u"the second link was replaced"_s);
                     expect(testing::namesIn(dir + "/real") == QByteArrayList{"target.ini"}, row,
                            u"a file was left beside the target"_s);
                 }},
                {"a link to a missing file creates that file",
                 [](const QByteArray& dir) {
                     // The link points to a name that does not exist yet; writing through it
                     // creates made.ini.
                     return ::symlink("made.ini", dir + "/Vantro.ini") == 0;
                 },
                 0,
                 [&](const QByteArray& dir, const char* row) {
                     expect(contentOf(dir + "/made.ini") == "new", row, u"made.ini"_s);
                     expect(S_ISLNK(statOf(dir + "/Vantro.ini", false).st_mode), row,
                            u"the link was replaced"_s);
                 }},
                {"a read-only file is refused and left as it was",
                 [](const QByteArray& dir) {
                     // Mode 0444 must give PermissionDenied, and both the content and the mode
                     // must stay as they were.
                     return testing::PutFile(dir + "/Vantro.ini", "old") &&
                            ::chmod(dir + "/Vantro.ini", 0444) == 0;
                 },
                 ErrorNumber::PermissionDenied,
                 [&](const QByteArray& dir, const char* row) {
                     expect(contentOf(dir + "/Vantro.ini") == "old", row, u"content changed"_s);
                     expect((statOf(dir + "/Vantro.ini").st_mode & 07777) == 0444, row,
                            u"mode changed"_s);
                 }},
                {"a writable file in a folder that cannot take a new file is written in place",
                 [](const QByteArray& dir) {
                     // The folder at 0555 cannot take a new file, so only a write into the
                     // existing file can succeed. The old content is longer, so reading exactly
                     // "new" shows the file was also cut to length.
                     return testing::PutFile(dir + "/Vantro.ini", "old and longer than the new") &&
                            ::chmod(dir.constData(), 0555) == 0;
                 },
                 0,
                 [&](const QByteArray& dir, const char* row) {
                     expect(contentOf(dir + "/Vantro.ini") == "new", row,
                            u"content: "_s + QString::fromLatin1(contentOf(dir + "/Vantro.ini")));
                     ::chmod(dir.constData(), 0755);
                 }},
                {"a private file keeps its mode",
                 [](const QByteArray& dir) {
                     // Mode 0600 must still be 0600 after the write.
                     return testing::PutFile(dir + "/Vantro.ini", "old") &&
                            ::chmod(dir + "/Vantro.ini", 0600) == 0;
                 },
                 0,
                 [&](const QByteArray& dir, const char* row) {
                     expect(contentOf(dir + "/Vantro.ini") == "new", row, u"content"_s);
                     expect((statOf(dir + "/Vantro.ini").st_mode & 07777) == 0600, row,
                            u"mode 0%1"_s.arg(statOf(dir + "/Vantro.ini").st_mode & 07777, 0, 8));
                 }},
                {"a loop of links is an error",
                 [](const QByteArray& dir) {
                     // Two links that point at each other; the write must fail and leave both
                     // names as they were.
                     return ::symlink("loop", dir + "/Vantro.ini") == 0 &&
                            ::symlink("Vantro.ini", dir + "/loop") == 0;
                 },
                 ErrorNumber::PathFileAccessError,
                 [&](const QByteArray& dir, const char* row) {
                     expect(testing::namesIn(dir) == QByteArrayList({"Vantro.ini", "loop"}), row,
                            u"names changed"_s);
                 }},
                {"a FIFO is not replaced",
                 [](const QByteArray& dir) { return ::mkfifo(dir + "/Vantro.ini", 0644) == 0; },
                 ErrorNumber::PathFileAccessError,
                 [&](const QByteArray& dir, const char* row) {
                     expect(S_ISFIFO(statOf(dir + "/Vantro.ini", false).st_mode), row,
                            u"replaced"_s);
                 }},
            };
            int index = 0;
            for (const auto& row : rows) {
                // Each row gets its own folder row0, row1 and so on, so rows cannot disturb one
                // another.
                const QByteArray dir = root + "/row" + QByteArray::number(index++);
                // A row that cannot be prepared is reported and skipped.
                if (::mkdir(dir.constData(), 0755) != 0 || !row.prepare(dir)) {
                    expect(false, row.name, u"could not prepare"_s);
                    continue;
                }
                const QString target = DecodeFileName(dir + "/Vantro.ini");
                const Thrown thrown = thrownBy([&] { files.writeFile(target, "new"); });
                expect(thrown.number == row.number, row.name,
                       u"error %1: %2"_s.arg(thrown.number).arg(thrown.description));
                // Failures must name the target path in the description.
                if (row.number != 0)
                    expect(thrown.description.contains(target), row.name,
                           u"the path is not named"_s);
                row.check(dir, row.name);
                // No name containing .tmp may remain in the row's folder, whether the write worked
                // or not.
                expect(!testing::namesIn(dir).join(' ').contains(".tmp"), row.name,
                       u"a temporary file was left"_s);
            }
            return problems;
        },
        {.asNobody = true, .seconds = 30});
    // When the child reports it was skipped, the test is skipped and shows the child's text.
    if (report.skipped)
        GTEST_SKIP() << report.text.toStdString();
    EXPECT_TRUE(report.text.isEmpty()) << report.text.toStdString();
}

// Each write must fail with PathFileAccessError, name its target, and leave root holding only file
// and folder, with folder still empty.
TEST_F(NativeFileSystemTest, FailedWriteLeavesNothingBehind) {
    ASSERT_EQ(::mkdir(root + "/folder", 0755), 0);
    testing::WriteFile(root + "/file", "x");
    const struct {
        const char* name;
        QString target;
    } cases[] = {
        {"missing folder", path("missing/a.sav")},
        {"folder under a file", path("file/a.sav")},
        {"target is a folder", path("folder")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Thrown thrown = thrownBy([&] { files.writeFile(c.target, "content"); });
        EXPECT_EQ(thrown.number, ErrorNumber::PathFileAccessError);
        EXPECT_TRUE(thrown.description.contains(c.target)) << thrown.description.toStdString();
        EXPECT_EQ(testing::namesIn(root), QByteArrayList({"file", "folder"}));
        EXPECT_EQ(testing::namesIn(root + "/folder"), QByteArrayList());
    }
}

} // namespace
} // namespace vantro::host
