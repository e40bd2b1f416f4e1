// The tests' file system in memory answers as the real one does: the same names for bytes that
// are not UTF-8, the same error numbers, and a note of every listing, read and write.
#include "support/memory_file_system.h"

#include "common/runtime_error.h"
#include "host/file_names.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantro::testing {
namespace {

using namespace Qt::StringLiterals;

// Gives the number of the RuntimeError the action throws, or 0 when it returns normally; any other
// exception escapes and fails the test.
int ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const RuntimeError& error) {
        return error.number();
    }
    return 0;
}

TEST(MemoryFileSystem, ListsNamesThatAreNotUtf8AsTheRealOneDoes) {
    MemoryFileSystem files;
    // Added by raw bytes that are not UTF-8; the listing must hold this name exactly as
    // appendFileName turns the same bytes into a name.
    files.addFileByBytes(u"/roms"_s, "caf\xe9.nes");
    files.addFile(u"/roms/plain.nes"_s);
    host::NameList real;
    real.appendFileName("caf\xe9.nes");
    real.appendFileName("plain.nes");
    EXPECT_EQ(files.listFiles(u"/roms/"_s), real);
    // Encoding the listed name gives back the very bytes it was added with.
    EXPECT_EQ(host::EncodeFileName(files.listFiles(u"/roms"_s)[0]), QByteArray("caf\xe9.nes"));
    // Both calls count, though one asked for "/roms/" and one for "/roms": the count treats a
    // trailing slash as the same folder, while listedFolders keeps each path as it was passed.
    EXPECT_EQ(files.listingsOf(u"/roms"_s), 2);
    EXPECT_EQ(files.listedFolders(), (QStringList{u"/roms/"_s, u"/roms"_s}));
}

// Reading in a missing folder gives PathNotFound but writing there gives PathFileAccessError, so
// each number is pinned in its own row. The last row expects 0, so a successful read must throw
// nothing.
TEST(MemoryFileSystem, ThrowsTheRealOnesErrorNumbers) {
    MemoryFileSystem files;
    files.addFile(u"/a/file"_s, "x");
    const struct {
        const char* name;
        std::function<void()> action;
        int error;
    } rows[] = {
        {"list a missing folder", [&] { files.listFiles(u"/missing"_s); },
         ErrorNumber::PathNotFound},
        {"read a missing file", [&] { files.readFile(u"/a/none"_s); }, ErrorNumber::FileNotFound},
        {"read in a missing folder", [&] { files.readFile(u"/b/file"_s); },
         ErrorNumber::PathNotFound},
        {"read a folder", [&] { files.readFile(u"/a"_s); }, ErrorNumber::PathFileAccessError},
        {"write in a missing folder", [&] { files.writeFile(u"/b/file"_s, "y"); },
         ErrorNumber::PathFileAccessError},
        {"enter a missing folder", [&] { files.changeFolder(u"/b"_s); }, ErrorNumber::PathNotFound},
        {"read a file", [&] { files.readFile(u"/a/file"_s); }, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ErrorOf(row.action), row.error) << row.name;
}

// A 4-byte head is the first four bytes of the 9-byte content.
TEST(MemoryFileSystem, NotesReadsWritesAndProbesAndKeepsTheStampTheTestSets) {
    MemoryFileSystem files;
    files.addFile(u"/a/rom.nes"_s, "NES\x1a-rest");
    EXPECT_EQ(files.readFileHead(u"/a/rom.nes"_s, 4).bytes, QByteArray("NES\x1a"));
    EXPECT_EQ(files.readFile(u"/a/rom.nes"_s), QByteArray("NES\x1a-rest"));
    files.writeFile(u"/a/Vantro.ini"_s, "text");
    EXPECT_EQ(files.content(u"/a/Vantro.ini"_s), QByteArray("text"));
    EXPECT_TRUE(files.exists(u"/a"_s));
    EXPECT_FALSE(files.exists(u"/a/none"_s));
    // The head read and the full read each note the path, so it is listed twice; content() is not
    // noted as a read.
    EXPECT_EQ(files.readPaths(), (QStringList{u"/a/rom.nes"_s, u"/a/rom.nes"_s}));
    EXPECT_EQ(files.writtenPaths(), QStringList{u"/a/Vantro.ini"_s});
    // 2 matches the two exists calls made before this line.
    EXPECT_EQ(files.probes(), 2);
    // 9 is the content's length: "NES" is 3, the 0x1a byte 1 and "-rest" 5.
    EXPECT_EQ(files.fileFacts(u"/a/rom.nes"_s)->size, 9);
    EXPECT_FALSE(files.fileFacts(u"/a"_s)->regular);

    // A folder never stamped answers 0. A stamp set through "/a" is read back through "/a/", and
    // after removal the folder answers -1 and its files are gone.
    EXPECT_EQ(files.folderStamp(u"/a"_s), 0);
    files.setStamp(u"/a"_s, 7);
    EXPECT_EQ(files.folderStamp(u"/a/"_s), 7);
    files.removeFolder(u"/a"_s);
    EXPECT_EQ(files.folderStamp(u"/a"_s), -1);
    EXPECT_FALSE(files.exists(u"/a/rom.nes"_s));
}

// Adding "/a/plain/deeper" makes "/a/plain" as well. Only names directly below the asked folder
// are listed, never files, and a dot name only when the second argument is true.
TEST(MemoryFileSystem, ListsTheFoldersRightBelowAFolderHiddenOnesWhenAsked) {
    MemoryFileSystem files;
    files.addFolder(u"/a/plain/deeper"_s);
    files.addFolder(u"/a/.hidden"_s);
    files.addFile(u"/a/file.nes"_s);
    QStringList shown = files.listFolders(u"/a/"_s, false).toStringList();
    EXPECT_EQ(shown, QStringList{u"plain"_s});
    shown = files.listFolders(u"/a"_s, true).toStringList();
    // Sorted, so the check does not depend on the listing's order.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{u".hidden"_s, u"plain"_s}));
    EXPECT_EQ(files.listFolders(u"/"_s, false).toStringList(), QStringList{u"a"_s});
    EXPECT_EQ(ErrorOf([&] { files.listFolders(u"/none"_s, true); }), ErrorNumber::PathNotFound);
}

} // namespace
} // namespace vantro::testing
