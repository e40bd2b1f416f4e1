#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace vantro {

/// One ROM of a list as the grouping of versions sees it.
struct RomVersion {
    /// Identification::group of a ROM whose bytes match a DAT entry (Verified); empty for a ROM
    /// that is not identified, which always stands alone.
    QString group;
    QString system; ///< Identification::system: the same group name in two systems is two games
    QString game;   ///< the entry's game name, whose "(...)" tags tell region, revision, release
    bool favourite = false;
    QDateTime lastPlayed; ///< invalid when never played
};

/// For each of `versions`, the index of the version whose line stands for it: itself when it is
/// a line (every ROM that is not identified, every game with one version), else the line of its
/// game. The line of a game is, in this order:
/// - `pinned` (an index, -1 for none) when it is one of the game's versions: the user's choice is
///   never moved to another version;
/// - a favourite, the one played last among several;
/// - the version played last;
/// - by the region order: the version whose regions ("(USA, Europe)") come first in
///   `preferredRegions` (a version with none of them after all those that have one). Every
///   comma-separated item of every "(...)" tag of the name counts, compared ignoring letter case;
/// - then the highest "(Rev N)" (none counts as revision 0; "(Rev 1.1)" between 1 and 2; the
///   lettered "(Rev A)", "(Rev B)" of older DATs as 1, 2);
/// - then a release before a "(Beta)", "(Proto)", "(Demo)", "(Sample)", "(Pirate)" or "(Unl)"
///   (numbered or worded tags such as "(Beta 2)", "(Demo Kiosk)" alike);
/// - then the first in `versions`.
/// Time about linear in the versions; each version's name is parsed at most once.
std::vector<int> ChooseGameLines(const std::vector<RomVersion>& versions,
                                 const QStringList& preferredRegions, int pinned = -1);

/// The preferred regions made from `locale`: its country's region name as game names write it
/// (e.g. "Germany"), its market ("Europe" for a European country), "World", then those of
/// "USA", "Europe", "Japan" not named yet. Where the European (PAL) versions were sold outside
/// Europe (Australia, New Zealand, South Africa) the market is "Europe"; in Canada, Mexico and
/// Brazil "USA"; in South Korea, China, Taiwan, Hong Kong "Asia"; Japan has none but itself. A
/// country the table does not know gives "World, USA, Europe, Japan". English in the United States
/// gives "USA, World, Europe, Japan"; German in Germany "Germany, Europe, World, USA, Japan". A
/// locale without a country (C, POSIX) gives the United States' order.
QStringList DefaultPreferredRegions(const QLocale& locale);

/// The regions of a text the user typed: separated by commas, each trimmed, empty ones and
/// repeats (ignoring letter case) left out. A region name of DefaultPreferredRegions' table takes
/// its usual spelling ("usa" gives "USA"); others stay as typed.
QStringList ParseRegionList(QStringView text);
/// The regions as the user reads and types them: "USA, World, Europe, Japan".
QString RegionListText(const QStringList& regions);

} // namespace vantro
