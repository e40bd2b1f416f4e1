// The picture box over a thumbnail pack made here: a ROM identified by a DAT shows the pack's
// pictures of its game whatever its file is called, its own snapshots come first, and box art
// keeps its proportions.
#include "window_fixture.h"

#include "identify/rom_hashes.h"
#include "snapshots/thumbnail_pack.h"

#include <QAccessible>
#include <QImage>

using namespace vantro;
using namespace vantro::testing;

namespace {

const QString System = QStringLiteral("Test - Console");

class PicturePack : public WindowTest {
protected:
    QString packRoot() const { return root.path() + QStringLiteral("/packs"); }

    void SetUp() override {
        WindowTest::SetUp();
        state.settings.UseCustomListBox = true;
        state.identityPlaces = {root.filePath(QStringLiteral("dat")),
                                root.filePath(QStringLiteral("cache/rom-hashes"))};
        state.packPlaces = {packRoot(), {}};
        // Two ROMs under names of their own, and a DAT that knows their games.
        writeRomsAndDat(QStringLiteral("Game Quest: Part 1 (USA)"), {});
        // The pack: a snap and an upright box art of the first game (its name made fit for a
        // file), a snap of the second; the second also has a snapshot of its own.
        picture(pack(QStringLiteral("Named_Snaps"), QStringLiteral("Game Quest_ Part 1 (USA)")),
                {32, 24}, Qt::green);
        picture(pack(QStringLiteral("Named_Boxarts"), QStringLiteral("Game Quest_ Part 1")),
                {20, 40}, Qt::blue);
        picture(pack(QStringLiteral("Named_Snaps"), QStringLiteral("Own Game (Europe)")), {32, 24},
                Qt::yellow);
        picture(folder(QStringLiteral("snaps")) + QStringLiteral("own.png"), {8, 8}, Qt::red);
    }

    /// Writes quest-v2.nes and own.nes, and the DAT: quest-v2.nes is the game `quest`, a clone
    /// of `questParent` unless that is empty; own.nes is "Own Game (Europe)".
    void writeRomsAndDat(const QString& quest, const QString& questParent) {
        QString games;
        for (const auto& [file, game] :
             {std::pair{QStringLiteral("quest-v2.nes"), quest},
              std::pair{QStringLiteral("own.nes"), QStringLiteral("Own Game (Europe)")}}) {
            const QByteArray bytes = file.toUtf8().repeated(40);
            WriteFile(folder(QStringLiteral("roms")) + file, bytes);
            const HashedBytes hashes = HashRom(bytes).whole;
            const QString link = game == quest && !questParent.isEmpty()
                                     ? QStringLiteral(" cloneof=\"%1\"").arg(questParent)
                                     : QString();
            games += QStringLiteral("<game name=\"%1\"%2><rom name=\"%3\" size=\"%4\" "
                                    "crc=\"%5\"/></game>\n")
                         .arg(game, link, file + QStringLiteral("x"))
                         .arg(hashes.size)
                         .arg(hashes.crc32, 8, 16, QLatin1Char('0'));
        }
        WriteFile(folder(QStringLiteral("roms")) + QStringLiteral("set.dat"),
                  (QStringLiteral("<datafile><header><name>") + System +
                   QStringLiteral("</name></header>\n") + games + QStringLiteral("</datafile>"))
                      .toUtf8());
    }

    QString pack(const QString& kind, const QString& name) const {
        return packRoot() + u'/' + System + u'/' + kind + u'/' + name + QStringLiteral(".png");
    }

    static void picture(const QString& path, QSize size, QColor colour) {
        MakeFolder(path.left(path.lastIndexOf(u'/')));
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path, "PNG"));
    }

    void choose(const QString& title) {
        window->lstRomFiles->setChosenIndex(window->lstRomFiles->rowOf(title));
    }
    void identify() {
        window->romList->startIdentifying();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->romList->identities().isChecking(); }));
    }
    QColor shownColour() const {
        EXPECT_TRUE(waitForPictures());
        const PictureView& view = *window->imgSnapshot;
        return view.hasPicture()
                   ? view.image().pixelColor(view.image().width() / 2, view.image().height() / 2)
                   : QColor();
    }
    QString description() const {
        EXPECT_TRUE(waitForPictures());
        return QAccessible::queryAccessibleInterface(window->imgSnapshot)
            ->text(QAccessible::Description);
    }
    void click(Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(window->imgSnapshot, button);
    }
};

TEST_F(PicturePack, AnIdentifiedRomShowsItsGamesPackPicturesAndClicksStepThroughThem) {
    openShown();
    choose(QStringLiteral("quest-v2.nes"));
    // Before the DATs are read the ROM is known by its file name alone: nothing in the pack.
    ASSERT_TRUE(waitForPictures());
    EXPECT_FALSE(window->imgSnapshot->hasPicture());
    identify();
    // Once they are, the chosen ROM shows its game's snap without being chosen again.
    EXPECT_EQ(shownColour(), QColor(Qt::green));
    EXPECT_EQ(description(), QStringLiteral("In-game snap: Game Quest_ Part 1 (USA).png"));
    EXPECT_TRUE(window->imgSnapshot->toolTip().startsWith(description() + u'\n'));
    EXPECT_TRUE(window->imgSnapshot->keepsProportions()); // a pack picture keeps its shape

    click(); // no title screen: the box art, found by the name cut before " ("
    EXPECT_EQ(shownColour(), QColor(Qt::blue));
    EXPECT_EQ(description(), QStringLiteral("Box art: Game Quest_ Part 1.png"));
    EXPECT_TRUE(window->imgSnapshot->keepsProportions());
    // Upright in a wider box: the box's sides stay empty, its middle is the picture.
    const QImage drawn = window->imgSnapshot->grab().toImage();
    const QRect area = window->imgSnapshot->contentsRect();
    EXPECT_EQ(drawn.pixelColor(area.center()), QColor(Qt::blue));
    EXPECT_NE(drawn.pixelColor(area.left() + 2, area.center().y()), QColor(Qt::blue));

    click(); // around again
    EXPECT_EQ(shownColour(), QColor(Qt::green));
    click(Qt::RightButton); // back around to the last
    EXPECT_EQ(shownColour(), QColor(Qt::blue));
}

TEST_F(PicturePack, ARomsOwnSnapshotComesFirstThenItsPackPictures) {
    openShown();
    identify();
    choose(QStringLiteral("own.nes"));
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    EXPECT_EQ(description(), QStringLiteral("Snapshot: own.png"));
    EXPECT_FALSE(window->imgSnapshot->keepsProportions()); // stretched, as written
    click();
    EXPECT_EQ(shownColour(), QColor(Qt::yellow));
    EXPECT_EQ(description(), QStringLiteral("In-game snap: Own Game (Europe).png"));
    click();
    EXPECT_EQ(shownColour(), QColor(Qt::red));

    // The other ROM, chosen now, starts at its pack's snap.
    choose(QStringLiteral("quest-v2.nes"));
    EXPECT_EQ(shownColour(), QColor(Qt::green));
}

TEST_F(PicturePack, AVersionWithNoPictureOfItsOwnShowsItsParentsAndTheTooltipNamesIt) {
    // quest-v2.nes is now the revision of a game whose parent the pack holds a snap of; the box
    // art stays under the name cut before " (".
    writeRomsAndDat(QStringLiteral("Game Quest: Part 1 (USA) (Rev 1)"),
                    QStringLiteral("Game Quest: Part 1 (USA)"));
    openShown();
    identify();
    choose(QStringLiteral("quest-v2.nes"));
    EXPECT_EQ(shownColour(), QColor(Qt::green));
    EXPECT_EQ(description(), QStringLiteral("In-game snap: Game Quest_ Part 1 (USA).png"));
    EXPECT_EQ(window->imgSnapshot->toolTip().section(u'\n', 0, 0), description());
    click();
    EXPECT_EQ(shownColour(), QColor(Qt::blue));
    EXPECT_EQ(window->imgSnapshot->toolTip().section(u'\n', 0, 0),
              QStringLiteral("Box art: Game Quest_ Part 1.png"));
}

TEST_F(PicturePack, TheSnapshotFolderIsARootAndAnUnidentifiedRomIsFoundByItsFileName) {
    state.packPlaces = {};
    QFile::remove(folder(QStringLiteral("roms")) + QStringLiteral("set.dat"));
    picture(folder(QStringLiteral("snaps")) + DefaultPackSystem +
                QStringLiteral("/Named_Titles/quest-v2.png"),
            {16, 16}, Qt::cyan);
    openShown();
    identify();
    choose(QStringLiteral("quest-v2.nes"));
    EXPECT_EQ(shownColour(), QColor(Qt::cyan));
    EXPECT_EQ(description(), QStringLiteral("Title screen: quest-v2.png"));
}

} // namespace
