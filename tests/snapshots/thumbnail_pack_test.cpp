// Thumbnail packs: the names a ROM's pictures may have, the folders looked in (by probes, never
// by listing), the PNG size read from a file's head, and the order of a ROM's series of
// pictures as clicks step through it.

#include "snapshots/picture_series.h"

#include "common/runtime_error.h"
#include "identify/dat_file.h"
#include "identify/dat_index.h"
#include "identify/rom_hashes.h"
#include "support/memory_file_system.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace vantro {
using namespace Qt::StringLiterals;
namespace {

// Each case traces the order: the game name with &, :, / and the other characters packs forbid
// turned to _, then the ROM file name without its last extension, then a clone's parent name, then
// the game name cut at its first " (" with the spaces before it dropped. A name equal to an
// earlier one is not repeated, as in the Tetris case.
TEST(PackNames, MakeEachNameFitForAFileInTheirOrder) {
    const struct {
        const char* what;
        QString game;
        QString romFile;
        QStringList names;
        // Empty for a game that is not a clone; only the clone case sets it.
        QString parent = {};
    } cases[] = {
        {"&, : and / become _; the name cut at its first \" (\" comes last",
         u"AC/DC & Friends: Live (USA) (Rev 1)"_s,
         u"acdc.nes"_s,
         {u"AC_DC _ Friends_ Live (USA) (Rev 1)"_s, u"acdc"_s, u"AC_DC _ Friends_ Live"_s}},
        {"the pack convention's own example",
         u"Advanced Dungeons & Dragons - DragonStrike (USA)"_s,
         u"dragonstrike.nes"_s,
         {u"Advanced Dungeons _ Dragons - DragonStrike (USA)"_s, u"dragonstrike"_s,
          u"Advanced Dungeons _ Dragons - DragonStrike"_s}},
        {"every character packs replace, and nothing else (case, spaces, ',', ''', brackets)",
         u"a&b*c/d:e`f\"g<h>i?j\\k|l, It's [b] {x}"_s,
         u"Z.nes"_s,
         {u"a_b_c_d_e_f_g_h_i_j_k_l, It's [b] {x}"_s, u"Z"_s}},
        {"not identified: the file name without its last extension alone",
         QString(),
         u"Super.Game (Hack).nes"_s,
         {u"Super.Game (Hack)"_s}},
        {"a file name without extension is taken whole", QString(), u"README"_s, {u"README"_s}},
        {"a file named as the game is tried once",
         u"Tetris (USA)"_s,
         u"Tetris (USA).zip"_s,
         {u"Tetris (USA)"_s, u"Tetris"_s}},
        {"a game name without \" (\" is not cut",
         u"Elite"_s,
         u"elite.nes"_s,
         {u"Elite"_s, u"elite"_s}},
        {"a file name with characters packs replace",
         QString(),
         u"Q*bert: Rev?.nes"_s,
         {u"Q_bert_ Rev_"_s}},
        {"a clone: its own names, its parent's, then the name cut before \" (\"",
         u"Crazy Kingdom: Two (USA) (Rev 1)"_s,
         u"ck2.nes"_s,
         {u"Crazy Kingdom_ Two (USA) (Rev 1)"_s, u"ck2"_s, u"Crazy Kingdom_ Two (USA)"_s,
          u"Crazy Kingdom_ Two"_s},
         u"Crazy Kingdom: Two (USA)"_s},
        {"the cut name loses the spaces before \" (\", as versions are grouped",
         u"Spaced  (Europe)"_s,
         u"sp.nes"_s,
         {u"Spaced  (Europe)"_s, u"sp"_s, u"Spaced"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackNames(c.game, c.romFile, c.parent), c.names) << c.what;
}

// A non-empty system from the identifying DAT is used alone. Otherwise the loaded systems are kept
// in first-seen order, without duplicates or empty names. With none, the default stands alone, and
// the default is the NES name.
TEST(PackSystems, TheIdentifyingDatsSystemElseTheLoadedOnesElseTheNes) {
    const QString nes = u"Nintendo - Nintendo Entertainment System"_s;
    const QString fds = u"Nintendo - Family Computer Disk System"_s;
    EXPECT_EQ(PackSystems(fds, {nes}), QStringList{fds});
    EXPECT_EQ(PackSystems(QString(), {fds, nes, fds, QString()}), (QStringList{fds, nes}));
    EXPECT_EQ(PackSystems(QString(), {}), QStringList{nes});
    EXPECT_EQ(DefaultPackSystem, nes);
}

// Each root gets one trailing '/', and empty roots are dropped. "/snaps" from the extra list
// becomes "/snaps/", equal to the second root, so it is not listed twice.
TEST(PackRoots, InTheirOrderEachWithASeparatorOnce) {
    EXPECT_EQ(PackRoots(u"/data/Vantro/thumbnails"_s, u"/snaps/"_s,
                        {u"/config/retroarch/thumbnails"_s, QString(), u"/snaps"_s}),
              (QStringList{u"/data/Vantro/thumbnails/"_s, u"/snaps/"_s,
                           u"/config/retroarch/thumbnails/"_s}));
}

// Builds the first 24 bytes of a PNG: the 8-byte signature, the first chunk's length and its type
// IHDR, then width and height as big-endian 32-bit numbers at offsets 16 and 20, as PNG stores
// them.
QByteArray PngHead(quint32 width, quint32 height) {
    QByteArray head("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    head.resize(24);
    qToBigEndian(width, head.data() + 16);
    qToBigEndian(height, head.data() + 20);
    return head;
}

TEST(PngSize, ReadsTheHeaderOfAPngAlone) {
    EXPECT_EQ(PngSize(PngHead(256, 224)), QSize(256, 224));
    EXPECT_EQ(PngSize(PngHead(20000, 20000) + "more"), QSize(20000, 20000));
    EXPECT_EQ(PngSize(PngHead(256, 224).left(23)), std::nullopt);      // cut short
    EXPECT_EQ(PngSize(PngHead(0, 224)), std::nullopt);                 // no pixels
    EXPECT_EQ(PngSize(PngHead(0x80000000u, 1)), std::nullopt);         // beyond PNG's limit
    EXPECT_EQ(PngSize("BM" + PngHead(256, 224).mid(2)), std::nullopt); // not a PNG
    // Bytes 12 to 15 hold the first chunk's type; with IDAT there, the size is refused although
    // width and height are still in place.
    QByteArray otherChunk = PngHead(256, 224);
    otherChunk.replace(12, 4, "IDAT");
    EXPECT_EQ(PngSize(otherChunk), std::nullopt);
}

// Probing goes root by root, within a root system by system, and within that name by name. So
// under /other/ the Sega snap wins over the NES one, though both exist. A root lacking the file is
// passed over, and the kind picks the folder, such as Named_Snaps or Named_Boxarts.
TEST(FindPackPicture, ProbesRootsThenSystemsThenNamesAndListsNothing) {
    testing::MemoryFileSystem files;
    const QString nes = DefaultPackSystem;
    files.addFolder(u"/user/"_s + nes + u"/Named_Snaps"_s);
    files.addFile(u"/user/"_s + nes + u"/Named_Boxarts/Game (USA).png"_s);
    files.addFile(u"/other/"_s + nes + u"/Named_Snaps/game.png"_s);
    files.addFile(u"/other/"_s + nes + u"/Named_Snaps/Game (USA).png"_s);
    files.addFile(u"/other/Sega/Named_Snaps/Game (USA).png"_s);
    files.addFile(u"/other/"_s + nes + u"/Named_Titles/Game.png"_s);
    files.addFolder(u"/other/"_s + nes + u"/Named_Logos/Game (USA).png"_s); // a folder
    const PackQuery query{{u"/missing/"_s, u"/user/"_s, u"/other/"_s},
                          {u"../.."_s, u"Sega"_s, nes},
                          {u"Game (USA)"_s, u"game"_s, u"Game"_s}};
    EXPECT_EQ(FindPackPicture(files, query, PackKind::Snap),
              u"/other/Sega/Named_Snaps/Game (USA).png"_s);
    // The box art is found under /user/, the second root, before /other/ is looked at.
    EXPECT_EQ(FindPackPicture(files, query, PackKind::BoxArt),
              u"/user/"_s + nes + u"/Named_Boxarts/Game (USA).png"_s);
    EXPECT_EQ(FindPackPicture(files, query, PackKind::Title),
              u"/other/"_s + nes + u"/Named_Titles/Game.png"_s);
    // Only a folder bears the logo's name, and a folder is not taken as a picture, so nothing is
    // found.
    EXPECT_EQ(FindPackPicture(files, query, PackKind::Logo), std::nullopt);
    // With the NES alone, the first name, Game (USA), wins over game in the same folder.
    PackQuery nesOnly = query;
    nesOnly.systems = {nes};
    EXPECT_EQ(FindPackPicture(files, nesOnly, PackKind::Snap),
              u"/other/"_s + nes + u"/Named_Snaps/Game (USA).png"_s);
    // The search only probes paths; it never lists a folder or reads a file.
    EXPECT_TRUE(files.listedFolders().isEmpty());
    EXPECT_TRUE(files.readPaths().isEmpty());
}

// A picture box over the memory file system: a file whose content is "good" is a picture, any
// other is not; shows what it shows as "<what>: <file name>".
class RecordingBox final : public PictureBox {
public:
    explicit RecordingBox(testing::MemoryFileSystem& files) : m_files(files) {}
    // Starts as "previous" so a test can tell a call that left the box untouched from one that
    // emptied it.
    QString shown = u"previous"_s; ///< empty: no picture

    // Own snapshots are labelled "own", and pack pictures by their kind's text, such as "Title
    // screen".
    void loadPicture(const QString& path) override { load(path, u"own"_s); }
    void loadPackPicture(const QString& path, PackKind kind) override {
        load(path, PackKindText(kind));
    }
    void clearPicture() override { shown.clear(); }

private:
    // A file whose content is not "good" throws before shown changes, so the box keeps its
    // picture; the "bad" series case expects the series to pass such a file over.
    void load(const QString& path, const QString& what) {
        if (m_files.readFile(path) != "good")
            throw RuntimeError::withNumber(ErrorNumber::InvalidPicture);
        shown = what + u": "_s + path.mid(path.lastIndexOf(u'/') + 1);
    }
    testing::MemoryFileSystem& m_files;
};

// Counters name the place shown: own snapshots count from 0 by their number, and pack pictures are
// 100 snap, 101 title, 102 box art and 103 logo. In the first case, left clicks walk 0, 1, 2, 100,
// 101, 102 and wrap to 0, and a right click steps back from 1 to 0. In the second case, missing
// kinds are skipped from 100 straight to 103.
TEST(PictureSeries, OwnSnapshotsThenPackPicturesSkippingWhatIsMissing) {
    const QString system = DefaultPackSystem;
    const auto pack = [&](const char* kind, const char* name) {
        return u"/pack/"_s + system + u'/' + QString::fromLatin1(kind) + u'/' +
               QString::fromLatin1(name);
    };
    const struct Case {
        const char* what;
        QStringList files;   // in /snaps/ (a plain name) or a pack path; "bad" marks a non-picture
        const char* actions; // c: choose, l: left click, r: right click, m: middle click
        QStringList shown;   // after each action; "" for an empty box
        QList<int> counters; // the counter after each action
    } cases[] = {
        {"three snapshots, a snap, a title and a box art, then around again",
         {u"Game.png"_s, u"Game_02.png"_s, u"Game_03.jpg"_s, pack("Named_Snaps", "Game (USA).png"),
          pack("Named_Titles", "Game.png"), pack("Named_Boxarts", "Game (USA).png")},
         "clllllllr",
         {u"own: Game.png"_s, u"own: Game_02.png"_s, u"own: Game_03.jpg"_s,
          u"In-game snap: Game (USA).png"_s, u"Title screen: Game.png"_s,
          u"Box art: Game (USA).png"_s, u"own: Game.png"_s, u"own: Game_02.png"_s,
          u"own: Game.png"_s},
         {0, 1, 2, 100, 101, 102, 0, 1, 0}},
        {"no snapshot of its own: the first pack picture at once; right clicks go back around",
         {pack("Named_Snaps", "Game.png"), pack("Named_Logos", "Game (USA).png")},
         "clrrm",
         {u"In-game snap: Game.png"_s, u"Logo: Game (USA).png"_s, u"In-game snap: Game.png"_s,
          u"Logo: Game (USA).png"_s, u"Logo: Game (USA).png"_s},
         {100, 103, 100, 103, 103}},
        {"a pack picture that is no picture is passed over",
         {u"bad"_s + pack("Named_Snaps", "Game (USA).png"), pack("Named_Titles", "Game.png")},
         "cl",
         {u"Title screen: Game.png"_s, u"Title screen: Game.png"_s},
         {101, 101}},
        {"the emulator's own snapshots and a gap in the numbers",
         {u"Game-0.png"_s, u"Game-1.png"_s, u"Game_05.png"_s},
         "clllr",
         {u"own: Game-0.png"_s, u"own: Game-1.png"_s, u"own: Game_05.png"_s, u"own: Game-0.png"_s,
          u"own: Game-0.png"_s},
         {0, 1, 4, 0, 0}},
        {"nothing at all: the box empties and the counter steps as written",
         {},
         "cllr",
         {QString(), QString(), QString(), QString()},
         {0, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::MemoryFileSystem files;
        files.addFolder(u"/snaps"_s);
        // A "bad" prefix is cut off and makes the file's content not a picture; a name without a
        // leading '/' goes into /snaps/.
        for (QString file : c.files) {
            const bool bad = file.startsWith(u"bad"_s);
            if (bad)
                file = file.mid(3);
            files.addFile(file.startsWith(u'/') ? file : u"/snaps/"_s + file,
                          bad ? "not a picture" : "good");
        }
        RecordingBox box(files);
        SnapshotFolderIndex index(files);
        const SeriesShow show{files, index, box};
        // The ROM file name, its snapshot folder, and a pack query of one root, one system and the
        // names Game (USA) then Game, since the cut name repeats the file's.
        const SeriesSource rom{
            u"Game.nes"_s,
            u"/snaps/"_s,
            {{u"/pack/"_s}, {system}, PackNames(u"Game (USA)"_s, u"Game.nes"_s)}};
        std::int16_t counter = 0;
        const std::string actions = c.actions;
        // In the gap case, Game-0 and Game-1 give 0 and 1 and Game_05 gives 4, so a step from 1
        // goes straight to 4. With nothing to show, the counter still moves 0, 1, 2 and back to 1
        // while the box stays empty.
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const char action = actions[i];
            if (action == 'c')
                ShowFirstInSeries(rom, counter, show);
            else
                StepInSeries(rom, action == 'l' ? 1 : action == 'r' ? 2 : 4, counter, show);
            // QList::value yields an empty string or 0 past the end, so an expected list shorter
            // than the actions fails rather than crashing.
            EXPECT_EQ(box.shown, c.shown.value(qsizetype(i))) << "action " << i << ' ' << action;
            EXPECT_EQ(counter, c.counters.value(qsizetype(i))) << "action " << i << ' ' << action;
        }
    }
}

// Here the names come from the identification: a verified clone offers its own name, its file
// name, its parent's name and its cut name. For each kind, only the first existing picture is
// shown.
TEST(PictureSeries, AVersionWithoutPicturesOfItsOwnShowsItsParentsThenItsCutNames) {
    // The DAT: each game has one ROM, whose bytes are its file name repeated.
    const struct {
        const char* file;
        const char* game;
        const char* cloneOf;
    } games[] = {
        {"ck.nes", "Crazy Kingdom (USA)", ""},
        {"ck-rev1.nes", "Crazy Kingdom (USA) (Rev 1)", "Crazy Kingdom (USA)"},
        {"oq-rev1.nes", "Own Quest (USA) (Rev 1)", "Own Quest (USA)"},
        {"lone.nes", "Lone Star (Europe)", ""},
        {"dh-eu.nes", "Dragon Hunter (Europe)", "Dragon Hunter (USA)"},
        {"bare.nes", "Bare Game (Japan)", "Bare Game (USA)"},
    };
    // Repeating the file name 16 times gives each ROM its own bytes, so each matches its own
    // entry's size and CRC.
    const auto bytesOf = [](const QString& file) { return file.toUtf8().repeated(16); };
    QString dat = u"<datafile><header><name>"_s + DefaultPackSystem + u"</name></header>"_s;
    for (const auto& game : games) {
        const QByteArray bytes = bytesOf(QString::fromLatin1(game.file));
        dat +=
            u"<game name=\"%1\" cloneof=\"%2\"><rom name=\"%3\" size=\"%4\" crc=\"%5\"/></game>"_s
                .arg(QString::fromLatin1(game.game), QString::fromLatin1(game.cloneOf),
                     QString::fromLatin1(game.file))
                .arg(bytes.size())
                .arg(Crc32Of(bytes), 8, 16, QLatin1Char('0'));
    }
    DatIndex dats;
    dats.add(ReadDat((dat + u"</datafile>"_s).toUtf8()));
    ASSERT_EQ(dats.romCount(), qsizetype(std::size(games)));

    // The pack holds the parents' pictures, one version's own, and pictures under cut names.
    testing::MemoryFileSystem files;
    files.addFolder(u"/snaps"_s);
    // Bare Game's title sits under a name none of its names match: its parent is Bare Game (USA),
    // and its cut name is Bare Game.
    for (const char* picture :
         {"Named_Boxarts/Crazy Kingdom (USA)", "Named_Boxarts/Own Quest (USA)",
          "Named_Boxarts/Own Quest (USA) (Rev 1)", "Named_Snaps/Lone Star",
          "Named_Snaps/Dragon Hunter (USA)", "Named_Snaps/Dragon Hunter",
          "Named_Titles/Dragon Hunter", "Named_Titles/Bare Game (USA) (Proto)"})
        files.addFile(u"/pack/"_s + DefaultPackSystem + u'/' + QString::fromLatin1(picture) +
                          u".png"_s,
                      "good");

    const struct Case {
        const char* what;
        const char* file;
        bool otherBytes;     // the ROM's bytes differ from its entry's: it is not verified
        const char* actions; // c: choose, l: left click
        QStringList shown;   // after each action; "" for an empty box
    } cases[] = {
        {"its own box art wins over its parent's",
         "oq-rev1.nes",
         false,
         "cl",
         {u"Box art: Own Quest (USA) (Rev 1).png"_s, u"Box art: Own Quest (USA) (Rev 1).png"_s}},
        {"a clone shows its parent's box art",
         "ck-rev1.nes",
         false,
         "c",
         {u"Box art: Crazy Kingdom (USA).png"_s}},
        {"no parent: the name cut before \" (\"",
         "lone.nes",
         false,
         "c",
         {u"In-game snap: Lone Star.png"_s}},
        {"each kind alike: the parent's snap before the cut name's, the cut name's title",
         "dh-eu.nes",
         false,
         "cll",
         {u"In-game snap: Dragon Hunter (USA).png"_s, u"Title screen: Dragon Hunter.png"_s,
          u"In-game snap: Dragon Hunter (USA).png"_s}},
        {"none of these: the box empties", "bare.nes", false, "cl", {QString(), QString()}},
        {"an entry that only names the ROM lends its own and its cut name's, not its parent's",
         "ck-rev1.nes",
         true,
         "c",
         {QString()}},
    };
    // Own Quest (Rev 1) finds its own box art before its parent's and, with nothing else, stays
    // there. Dragon Hunter (Europe) shows its parent's snap before the cut name's, then the cut
    // name's title, then wraps.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = QString::fromLatin1(c.file);
        // Bytes that match no entry leave the ROM unverified, as the assertion below checks. Such
        // an entry lends no parent name, so ck-rev1 is not offered Crazy Kingdom (USA)'s box art
        // and the box empties.
        const QByteArray bytes = c.otherBytes ? QByteArray("other") : bytesOf(file);
        const Identification identification = dats.identify(HashRom(bytes), file);
        ASSERT_EQ(identification.verdict == Identification::Verdict::Verified, !c.otherBytes);
        RecordingBox box(files);
        SnapshotFolderIndex index(files);
        const SeriesShow show{files, index, box};
        const SeriesSource rom{
            file,
            u"/snaps/"_s,
            {{u"/pack/"_s}, {DefaultPackSystem}, PackNamesOf(&identification, file)}};
        std::int16_t counter = 0;
        const std::string actions = c.actions;
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (actions[i] == 'c')
                ShowFirstInSeries(rom, counter, show);
            else
                StepInSeries(rom, 1, counter, show);
            EXPECT_EQ(box.shown, c.shown.value(qsizetype(i))) << "action " << i;
        }
    }
}

// Without /snaps, both calls return nothing and leave the box as it was, while the counter ends at
// 8.
TEST(PictureSeries, AMissingSnapshotFolderOrNoNameLeavesThePicture) {
    testing::MemoryFileSystem files;
    RecordingBox box(files);
    SnapshotFolderIndex index(files);
    const SeriesShow show{files, index, box};
    std::int16_t counter = 7;
    const SeriesSource noFolder{u"Game.nes"_s, u"/snaps/"_s, {{u"/pack/"_s}, {u"S"_s}, {u"G"_s}}};
    EXPECT_EQ(ShowFirstInSeries(noFolder, counter, show), std::nullopt);
    EXPECT_EQ(StepInSeries(noFolder, 1, counter, show), std::nullopt);
    EXPECT_EQ(box.shown, u"previous"_s);
    EXPECT_EQ(counter, 8);
    // A pack picture still shows without the snapshot folder.
    files.addFile(u"/pack/S/Named_Titles/G.png"_s, "good");
    // Once a pack title exists, the first call shows it and returns its place although /snaps is
    // still missing.
    EXPECT_EQ(ShowFirstInSeries(noFolder, counter, show), PackPlace(PackKind::Title));
    EXPECT_EQ(box.shown, u"Title screen: G.png"_s);
    // A ROM name of spaces alone shows nothing, even with the pack title present.
    const SeriesSource noName{u"  "_s, u"/pack/"_s, noFolder.pack};
    box.shown = u"previous"_s;
    EXPECT_EQ(ShowFirstInSeries(noName, counter, show), std::nullopt);
    EXPECT_EQ(StepInSeries(noName, 1, counter, show), std::nullopt);
    EXPECT_EQ(box.shown, u"previous"_s);
}

// Snapshots match the ROM's base name regardless of case: Game_NN gives NN minus 1 and Game-N
// gives N, so Game_03 and Game-2 both land on 2. Other.png and Game (USA).png do not match.
TEST(PictureSeries, ListedOwnSnapshotsNameTheirPlaces) {
    testing::MemoryFileSystem files;
    files.addFiles(u"/snaps"_s, {u"game-0.PNG"_s, u"Game_03.jpg"_s, u"Game-2.bmp"_s, u"Other.png"_s,
                                 u"Game (USA).png"_s});
    SnapshotFolderIndex index(files);
    const SeriesSource rom{u"Game.nes"_s, u"/snaps/"_s, {}};
    const QHash<QString, std::int16_t> expected{
        {u"/snaps/game-0.PNG"_s, 0}, {u"/snaps/Game_03.jpg"_s, 2}, {u"/snaps/Game-2.bmp"_s, 2}};
    EXPECT_EQ(ListedOwnSnapshots(rom, index), expected);
    // The places come from the folder listing alone, with no probe per name.
    EXPECT_EQ(files.probes(), 0);
}

} // namespace
} // namespace vantro
