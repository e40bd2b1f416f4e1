// The version that stands for each game in a list, the preferred regions made from a locale, and
// the regions the user types.

#include "identify/game_versions.h"

#include <gtest/gtest.h>

namespace vantro {
namespace {

using namespace Qt::StringLiterals;

const QDateTime Monday = QDateTime::fromSecsSinceEpoch(1'772'481'600); // 2026-03-02 20:00 UTC
// Only their order is used: a version played on Tuesday counts as played later than one played on
// Monday.
const QDateTime Tuesday = Monday.addDays(1);

// The order DefaultPreferredRegions must give for US English and for the C locale, and the order
// most choice cases rank by; a region earlier in the list wins.
const QStringList UsRegions = {u"USA"_s, u"World"_s, u"Europe"_s, u"Japan"_s};
// Germany comes first, so a German version wins over one tagged (USA, Europe), while Europe still
// ranks above USA when no German version exists.
const QStringList GermanRegions = {u"Germany"_s, u"Europe"_s, u"World"_s, u"USA"_s, u"Japan"_s};

/// A version of a game that is neither favourite nor played.
RomVersion Rom(const QString& group, const QString& system, const QString& game) {
    // The arguments are the group, the system and the file name; the rest mark a version neither
    // favourite nor played. An empty group is how the cases build a ROM that was not identified.
    return {group, system, game, false, {}};
}

/// A version of "Example Quest" on the NES with these tags.
RomVersion Quest(const char* tags, bool favourite = false, const QDateTime& played = {}) {
    // The tags follow one space, so Quest("(USA)") is named "Example Quest (USA)"; every Quest
    // shares group and system and so belongs to one game.
    return {u"Example Quest"_s, u"NES"_s, u"Example Quest "_s + QString::fromUtf8(tags), favourite,
            played};
}

// One call of ChooseGameLines: pinned indexes versions, with -1 for no pin, and lines is the
// expected result.
struct ChoiceCase {
    const char* what;
    std::vector<RomVersion> versions;
    QStringList regions;
    int pinned;
    // One entry per input version, in input order, giving the index of the version chosen for its
    // game. In the first case the NES versions at 0 and 2 both give 0 (USA before Europe), both
    // SNES ones give 4, and the lone Other Game gives its own 3.
    std::vector<int> lines;
};

// Traces: with plainRegions the US order picks USA at 2 and the German order Europe at 1, as
// Germany is absent; USA (Rev 2) beats Europe (Rev 3) since region ranks first; a pin of 2 over
// two versions is dropped, so USA at 1 wins; in the last case the unidentified ROMs at 0 and 3
// each give themselves, and the pin on 3 leaves the identified pair to Europe at 2.
TEST(GameVersionsTest, ChoosesOneLinePerGame) {
    const std::vector<RomVersion> europeanAndAmerican = {
        Quest("(Japan) (Rev 1)"), Quest("(USA, Europe)"), Quest("(Germany)"), Quest("(Europe)")};
    const std::vector<RomVersion> plainRegions = {Quest("(Japan)"), Quest("(Europe)"),
                                                  Quest("(USA)")};
    const ChoiceCase cases[] = {
        {"grouped by group and system: the same group in two systems is two games",
         {Quest("(USA)"), Rom(u"Example Quest"_s, u"SNES"_s, u"Example Quest (Europe)"_s),
          Quest("(Europe)"), Rom(u"Other Game"_s, u"NES"_s, u"Other Game (USA)"_s),
          Rom(u"Example Quest"_s, u"SNES"_s, u"Example Quest (USA)"_s)},
         UsRegions,
         -1,
         {0, 4, 0, 3, 4}},
        {"US English order: the American and European version",
         europeanAndAmerican,
         UsRegions,
         -1,
         {1, 1, 1, 1}},
        {"German order: the German version", europeanAndAmerican, GermanRegions, -1, {2, 2, 2, 2}},
        {"US English order, one region a version", plainRegions, UsRegions, -1, {2, 2, 2}},
        {"German order, one region a version", plainRegions, GermanRegions, -1, {1, 1, 1}},
        {"regions compare ignoring letter case, items trimmed",
         {Quest("(Europe)"), Quest("(En,Ja) (Japan ,  USA)")},
         {u"usa"_s, u" Europe "_s},
         -1,
         {1, 1}},
        {"the highest revision within the region; the region before the revision",
         {Quest("(USA)"), Quest("(USA) (Rev 1)"), Quest("(USA) (Rev 2)"), Quest("(Europe) (Rev 3)"),
          Quest("(USA) (Rev 1.1)")},
         UsRegions,
         -1,
         {2, 2, 2, 2, 2}},
        {"a point revision between its number and the next; a tag like a revision is none",
         {Quest("(USA) (Rev 1)"), Quest("(USA) (Rev 1.1)"), Quest("(USA) (Rev 1.1a)"),
          Quest("(USA) (Revision 9)")},
         UsRegions,
         -1,
         {1, 1, 1, 1}},
        {"a lettered revision above none, B above A",
         {Quest("(USA)"), Quest("(USA) (Rev B)"), Quest("(USA) (Rev A)")},
         UsRegions,
         -1,
         {1, 1, 1}},
        {"a release before a Beta, Proto, Demo, Sample, Pirate or Unl of the same region",
         {Quest("(USA) (beta)"), Quest("(USA) (Proto 2)"), Quest("(USA) (Demo Kiosk)"),
          Quest("(USA) (Sample)"), Quest("(USA) (Pirate)"), Quest("(USA) (Unl)"), Quest("(USA)")},
         UsRegions,
         -1,
         {6, 6, 6, 6, 6, 6, 6}},
        {"the region before the release, the revision before the release",
         {Quest("(Europe)"), Quest("(USA)"), Quest("(USA) (Rev 1) (Beta 2)")},
         UsRegions,
         -1,
         {2, 2, 2}},
        {"a tag that only starts like a pre-release word is a release",
         {Quest("(USA) (Demonstration Cart)"), Quest("(USA) (Betamax)"), Quest("(USA)")},
         UsRegions,
         -1,
         {0, 0, 0}},
        {"a game of one version keeps it though its region is not preferred",
         {Rom(u"Korean Game"_s, u"NES"_s, u"Korean Game (Korea)"_s)},
         UsRegions,
         -1,
         {0}},
        {"a version without a preferred region after those with one, then the first in input",
         {Quest("(Korea)"), Quest("(Brazil)"), Quest("(Japan)"), Quest("(Asia)")},
         UsRegions,
         -1,
         {2, 2, 2, 2}},
        {"with no preferred region at all: the first in input",
         {Quest("(Korea)"), Quest("(Brazil)")},
         UsRegions,
         -1,
         {0, 0}},
        {"the version played last over the region order",
         {Quest("(USA)"), Quest("(Japan)", false, Monday), Quest("(Europe)", false, Tuesday)},
         UsRegions,
         -1,
         {2, 2, 2}},
        {"a favourite over one played",
         {Quest("(USA)", false, Tuesday), Quest("(Japan) (Beta)", true), Quest("(Europe)")},
         UsRegions,
         -1,
         {1, 1, 1}},
        {"among favourites, the one played last",
         {Quest("(USA)", true), Quest("(Japan)", true, Monday), Quest("(Europe)", false, Tuesday),
          Quest("(World)", true, Tuesday)},
         UsRegions,
         -1,
         {3, 3, 3, 3}},
        {"the pinned version over a favourite, played last, region and release",
         {Quest("(USA)", true, Tuesday), Quest("(Japan) (Beta)"), Quest("(Europe)")},
         UsRegions,
         1,
         {1, 1, 1}},
        {"a version pinned in another game leaves this one alone",
         {Quest("(Japan)"), Quest("(USA)"), Rom(u"Other Game"_s, u"NES"_s, u"Other Game (Japan)"_s),
          Rom(u"Other Game"_s, u"NES"_s, u"Other Game (USA)"_s)},
         UsRegions,
         2,
         {1, 1, 2, 2}},
        {"a pin out of range is no pin", {Quest("(Japan)"), Quest("(USA)")}, UsRegions, 2, {1, 1}},
        {"a ROM not identified stands alone, even under a game's name, even pinned",
         {Rom({}, u"NES"_s, u"Example Quest (USA)"_s), Quest("(Japan)"), Quest("(Europe)"),
          Rom({}, u"NES"_s, u"Example Quest (USA)"_s)},
         UsRegions,
         3,
         {0, 2, 2, 3}},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChooseGameLines(c.versions, c.regions, c.pinned), c.lines);
    }
    // Empty input gives an empty result; the pin argument can also be left out.
    EXPECT_TRUE(ChooseGameLines({}, UsRegions).empty());
}

// Each list puts the locale country's own name first, then nearby regions, then World, USA, Europe
// and Japan without repeats, which is why the Japanese list has four entries. The C locale gives
// the US order, and Iceland gets only the shared tail.
TEST(GameVersionsTest, DefaultPreferredRegionsFollowTheLocalesCountry) {
    const struct {
        QLocale locale;
        QStringList regions;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), UsRegions},
        {QLocale(QLocale::German, QLocale::Germany), GermanRegions},
        {QLocale::c(), UsRegions},
        {QLocale(QLocale::English, QLocale::UnitedKingdom),
         {u"UK"_s, u"Europe"_s, u"World"_s, u"USA"_s, u"Japan"_s}},
        {QLocale(QLocale::French, QLocale::Canada),
         {u"Canada"_s, u"USA"_s, u"World"_s, u"Europe"_s, u"Japan"_s}},
        {QLocale(QLocale::Japanese, QLocale::Japan),
         {u"Japan"_s, u"World"_s, u"USA"_s, u"Europe"_s}},
        {QLocale(QLocale::Korean, QLocale::SouthKorea),
         {u"Korea"_s, u"Asia"_s, u"World"_s, u"USA"_s, u"Europe"_s, u"Japan"_s}},
        {QLocale(QLocale::English, QLocale::Australia),
         {u"Australia"_s, u"Europe"_s, u"World"_s, u"USA"_s, u"Japan"_s}},
        {QLocale(QLocale::Swedish, QLocale::Sweden),
         {u"Sweden"_s, u"Scandinavia"_s, u"Europe"_s, u"World"_s, u"USA"_s, u"Japan"_s}},
        {QLocale(QLocale::Portuguese, QLocale::Brazil),
         {u"Brazil"_s, u"USA"_s, u"World"_s, u"Europe"_s, u"Japan"_s}},
        // A country the table does not know: no name of its own.
        {QLocale(QLocale::Icelandic, QLocale::Iceland),
         {u"World"_s, u"USA"_s, u"Europe"_s, u"Japan"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(DefaultPreferredRegions(c.locale), c.regions);
    }
}

// The parse splits on commas, trims items, drops empty ones and later duplicates that differ only
// in letter case, and writes known regions in their usual spelling. For the first text: "usa"
// becomes USA, the empty item goes, "USA " repeats USA and goes, leaving USA, World, Japan.
TEST(GameVersionsTest, RegionListsAreParsedAndWritten) {
    const struct {
        const char* text;
        QStringList regions;
    } cases[] = {
        {"usa,  World,,USA , Japan", {u"USA"_s, u"World"_s, u"Japan"_s}},
        {"", {}},
        {" , ,", {}},
        {"Narnia, narnia , NARNIA", {u"Narnia"_s}},
        {"hong kong,EUROPE", {u"Hong Kong"_s, u"Europe"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QStringList regions = ParseRegionList(QString::fromUtf8(c.text));
        EXPECT_EQ(regions, c.regions);
        // Writing a parsed list and parsing it again must give the same list, the empty ones
        // included.
        EXPECT_EQ(ParseRegionList(RegionListText(regions)), regions);
    }
    // Items are joined with a comma and a space, the form the parse reads back on the next line.
    EXPECT_EQ(RegionListText(GermanRegions), u"Germany, Europe, World, USA, Japan"_s);
    EXPECT_EQ(ParseRegionList(u"Germany, Europe, World, USA, Japan"), GermanRegions);
}

} // namespace
} // namespace vantro
