// Loading the DATs of the DAT folders through the file system, with a warning for each one
// skipped.

#include "identify/dat_files.h"

#include "common/runtime_error.h"
#include "host/native_file_system.h"
#include "support/files.h"
#include "support/memory_file_system.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantro {
namespace {

using namespace Qt::StringLiterals;
using testing::MemoryFileSystem;
using Verdict = Identification::Verdict;

// A ClrMamePro DAT of one game whose ROM has the SHA-1 of 20 bytes `fill`.
QByteArray ClrMameProDat(const QByteArray& game, char fill) {
    return "game ( name \"" + game + "\" rom ( name \"" + game + ".nes\" sha1 " +
           QByteArray(20, fill).toHex() + " ) )\n";
}

RomHashes WithSha1(char fill) {
    return {{16, 0, QByteArray(20, fill)}, std::nullopt};
}

// Every kind of skip in one load: each unreadable or malformed DAT gives one warning, a DAT with
// some bad ROMs keeps its good ones, missing folders pass in silence, and only .dat and .xml names
// are opened, in any letter case.
TEST(LoadDats, ReadsTheDatsOfEachFolderAndWarnsOfEveryOneSkipped) {
    MemoryFileSystem files;
    // Read before /more/a.dat, so Alpha keeps the SHA-1 of 'a' bytes that Alpha Again repeats
    // later.
    files.addFile(u"/dats/nes.dat"_s, ClrMameProDat("Alpha", 'a'));
    // The extension is matched in any letters, so Extra.XML is read as an XML DAT and gives Beta.
    files.addFile(u"/dats/Extra.XML"_s,
                  "<datafile><game name=\"Beta\"><rom name=\"Beta.nes\" sha1=\"" +
                      QByteArray(20, 'b').toHex() + "\"/></game></datafile>");
    // A valid DAT under a .txt name is never opened: its ROM stays unknown and its path never
    // appears in readPaths.
    files.addFile(u"/dats/readme.txt"_s, ClrMameProDat("Not A Dat", 'r'));
    files.addFile(u"/dats/broken.dat"_s, "game (\n name x\n rom ( sha1 12 )\n)\n");
    files.addFile(u"/dats/two bad.dat"_s, "game ( name y rom ( size x )\n rom (name y.nes ) )\n" +
                                              ClrMameProDat("Delta", 'd'));
    // Well-formed XML with the wrong root is refused whole.
    files.addFile(u"/dats/page.xml"_s, "<html/>");
    files.addFile(u"/dats/empty.dat"_s, "");
    files.addFile(u"/dats/locked.dat"_s, ClrMameProDat("Locked", 'l'));
    // The failed open is reported with the RuntimeError's own description and no line, since
    // nothing was read.
    files.denyReading(u"/dats/locked.dat"_s);
    // A file name whose bytes are not valid UTF-8: the warning shows each bad byte as U+FFFD, in
    // the name and in the text quoted.
    files.addFileByBytes(u"/dats"_s, "odd\xFF.dat", "\x01\x02");
    // Read after /dats although its name comes first: the same ROM under another game.
    files.addFile(u"/more/a.dat"_s,
                  ClrMameProDat("Alpha Again", 'a') + ClrMameProDat("Gamma", 'c'));
    files.addFolder(u"/closed"_s);
    // A folder that cannot be listed gives one warning for the folder itself.
    files.denyReading(u"/closed"_s);

    QStringList warnings;
    // /missing adds no warning, and the trailing slash of /more/ still reaches /more/a.dat.
    const DatIndex index = LoadDats(files, {u"/dats"_s, u"/missing"_s, u"/more/"_s, u"/closed"_s},
                                    [&](const QString& warning) { warnings.append(warning); });

    const QString denied =
        RuntimeError::withNumber(ErrorNumber::PermissionDenied, u"/dats/locked.dat"_s)
            .description();
    const QString closed =
        RuntimeError::withNumber(ErrorNumber::PermissionDenied, u"/closed"_s).description();
    // Warnings come folder by folder in the order given, and within /dats in name order, not in
    // the order the files were added.
    const QStringList expected = {
        u"Skipped 1 ROM of the DAT /dats/broken.dat, line 3: The sha1 \"12\" is not 40 hexadecimal digits."_s,
        u"Skipped the DAT /dats/empty.dat, line 1: The file holds nothing."_s,
        u"Skipped the DAT /dats/locked.dat: "_s + denied,
        u"Skipped the DAT /dats/odd\uFFFD.dat, line 1: Expected \"(\" after \"\uFFFD\uFFFD\"."_s,
        u"Skipped the DAT /dats/page.xml, line 1: Not a DAT: the root element is <html>, not <datafile>."_s,
        u"Skipped 2 ROMs of the DAT /dats/two bad.dat, the first at line 1: The size \"x\" is not a whole number of bytes."_s,
        u"Skipped the DAT folder /closed: "_s + closed,
    };
    EXPECT_EQ(warnings, expected);

    // Alpha, Beta, Delta, Alpha Again and Gamma; the three refused ROMs are not counted.
    EXPECT_EQ(index.romCount(), 5);
    EXPECT_EQ(index.identify(WithSha1('d'), u"x"_s),
              (Identification{Verdict::Verified, u"Delta"_s, {}, {}, u"Delta"_s}));
    // Alpha Again has the same SHA-1, but the entry read first is the one reported.
    EXPECT_EQ(index.identify(WithSha1('a'), u"x"_s),
              (Identification{Verdict::Verified, u"Alpha"_s, {}, {}, u"Alpha"_s}));
    EXPECT_EQ(index.identify(WithSha1('b'), u"x"_s),
              (Identification{Verdict::Verified, u"Beta"_s, {}, {}, u"Beta"_s}));
    EXPECT_EQ(index.identify(WithSha1('c'), u"x"_s),
              (Identification{Verdict::Verified, u"Gamma"_s, {}, {}, u"Gamma"_s}));
    // A default Identification is the not-in-the-DAT answer.
    EXPECT_EQ(index.identify(WithSha1('r'), u"x"_s), Identification{});
    EXPECT_FALSE(files.readPaths().contains(u"/dats/readme.txt"_s));
}

// An empty list, a folder that does not exist and an empty path all give an empty index and no
// warning.
TEST(LoadDats, NoFoldersOrOnlyMissingOnesGiveAnEmptyIndexInSilence) {
    MemoryFileSystem files;
    int warnings = 0;
    const auto warn = [&](const QString&) { ++warnings; };
    EXPECT_TRUE(LoadDats(files, {}, warn).empty());
    EXPECT_TRUE(LoadDats(files, {u"/nowhere"_s, u""_s}, warn).empty());
    EXPECT_EQ(warnings, 0);
}

// A link named as a DAT that leads nowhere or loops is not listed as a file: it is reported,
// once, and the DATs beside it count.
TEST(LoadDats, ReportsLinksThatLeadNowhereOrLoop) {
    // Links need the real file system, so this test works in a temporary folder through
    // NativeFileSystem.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    testing::WriteFile(folder + u"/good.dat"_s, ClrMameProDat("Alpha", 'a'));
    // QFile::link takes the target first: gone.dat points at a file that does not exist.
    ASSERT_TRUE(QFile::link(folder + u"/missing-target.dat"_s, folder + u"/gone.dat"_s));
    // loop-a.xml and loop-b.xml point at each other, so neither resolves.
    ASSERT_TRUE(QFile::link(folder + u"/loop-b.xml"_s, folder + u"/loop-a.xml"_s));
    ASSERT_TRUE(QFile::link(folder + u"/loop-a.xml"_s, folder + u"/loop-b.xml"_s));
    // A dangling link with a .txt name is never considered, so it adds no warning.
    ASSERT_TRUE(QFile::link(folder + u"/nowhere"_s, folder + u"/notes.txt"_s));
    // A link that resolves is read like any DAT, so good.dat's ROM is counted twice.
    ASSERT_TRUE(QFile::link(folder + u"/good.dat"_s, folder + u"/linked.dat"_s));

    host::NativeFileSystem files;
    QStringList warnings;
    const DatIndex index =
        LoadDats(files, {folder}, [&](const QString& warning) { warnings.append(warning); });
    // The three broken links are reported in name order, each once.
    const QString why = u": a link that leads nowhere or loops"_s;
    EXPECT_EQ(warnings, (QStringList{u"Skipped the DAT "_s + folder + u"/gone.dat"_s + why,
                                     u"Skipped the DAT "_s + folder + u"/loop-a.xml"_s + why,
                                     u"Skipped the DAT "_s + folder + u"/loop-b.xml"_s + why}));
    EXPECT_EQ(index.romCount(), 2); // good.dat, and again through linked.dat
}

} // namespace
} // namespace vantro
