#include "identify/game_versions.h"

#include <QHash>

#include <limits>
#include <numeric>

namespace vantro {

namespace {

// ---- The tags of a game name ------------------------------------------------------------------
// Parsed by hand, with ASCII letters folded inline: this runs for every version of every list,
// and the library's calls for such short texts cost more than the work.

constexpr char16_t FoldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

/// Whether `a` equals `b` ignoring letter case.
bool SameIgnoringCase(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80) // beyond ASCII: the library folds them
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (FoldAscii(x) != FoldAscii(y))
            return false;
    }
    return true;
}

bool StartsWithIgnoringCase(QStringView text, QStringView start) {
    return text.size() >= start.size() && SameIgnoringCase(text.first(start.size()), start);
}

QStringView Trimmed(QStringView text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from].isSpace())
        ++from;
    while (to > from && text[to - 1].isSpace())
        --to;
    return text.sliced(from, to - from);
}

/// Calls `f` with the text inside each "(...)" of `name`, in order.
template <typename F> void ForEachTag(QStringView name, F&& f) {
    qsizetype open = -1;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == u'(') {
            open = i;
        } else if (c == u')' && open >= 0) {
            f(name.sliced(open + 1, i - open - 1));
            open = -1;
        }
    }
}

/// The smallest index in `preferred` of an item of `tag` ("USA, Europe"), or `best` when none
/// comes before it. Items and regions compare ignoring letter case.
int RegionRank(QStringView tag, const std::vector<QStringView>& preferred, int best) {
    qsizetype start = 0;
    for (qsizetype end = 0; end <= tag.size(); ++end) {
        if (end < tag.size() && tag[end] != u',')
            continue;
        const QStringView item = Trimmed(tag.sliced(start, end - start));
        start = end + 1;
        for (int i = 0; i < best && !item.isEmpty(); ++i) {
            if (SameIgnoringCase(preferred[size_t(i)], item)) {
                best = i;
                break;
            }
        }
    }
    return best;
}

constexpr int NoRevision = 0;
constexpr int RevisionScale = 1000; ///< "Rev 1.2" is 1 * RevisionScale + 2

/// The revision of a "Rev N" tag as a number that orders them: "Rev 2" above "Rev 1", "Rev 1.1"
/// between the two. The lettered revisions of older DATs count on the same scale, A as 1, B as 2:
/// one game's versions use one style, so how letters compare with numbers matters little, and
/// "Rev A" still ranks above the version without a revision. -1 when `tag` is not a revision.
int Revision(QStringView tag) {
    static constexpr QStringView Rev = u"Rev ";
    if (!StartsWithIgnoringCase(tag, Rev))
        return -1;
    const QStringView rest = Trimmed(tag.sliced(Rev.size()));
    if (rest.size() == 1) {
        const char16_t letter = FoldAscii(rest[0].unicode());
        if (letter >= u'a' && letter <= u'z')
            return (letter - u'a' + 1) * RevisionScale;
    }
    int major = 0;
    int minor = 0;
    int* part = &major;
    bool digits = false;
    for (const QChar c : rest) {
        if (c >= u'0' && c <= u'9') {
            // Clamped: a longer number is no revision a DAT writes, and must not overflow.
            *part = std::min(*part * 10 + (c.unicode() - u'0'), RevisionScale - 1);
            digits = true;
        } else if (c == u'.' && part == &major && digits) {
            part = &minor;
        } else {
            return -1;
        }
    }
    return digits ? major * RevisionScale + minor : -1;
}

/// Whether `tag` marks a version that is no plain release: "Beta", "Proto", "Demo", "Sample",
/// "Pirate", "Unl", alone or followed by a word ("Beta 2", "Proto 1"); not "Demonstration".
bool IsPrerelease(QStringView tag) {
    static constexpr QStringView Words[] = {u"Beta",   u"Proto",  u"Demo",
                                            u"Sample", u"Pirate", u"Unl"};
    for (const QStringView word : Words) {
        if (StartsWithIgnoringCase(tag, word) &&
            (tag.size() == word.size() || tag[word.size()] == u' '))
            return true;
    }
    return false;
}

// ---- The choice --------------------------------------------------------------------------------

/// What the choice compares of one version, worked out once per call.
struct VersionKey {
    bool favourite = false;
    qint64 played = std::numeric_limits<qint64>::min(); ///< ms since the epoch; min when never
    int regionRank = 0;
    int revision = NoRevision;
    bool prerelease = false;
};

VersionKey KeyOf(const RomVersion& version, const std::vector<QStringView>& preferred) {
    VersionKey key;
    key.favourite = version.favourite;
    if (version.lastPlayed.isValid())
        key.played = version.lastPlayed.toMSecsSinceEpoch();
    key.regionRank = int(preferred.size());
    ForEachTag(version.game, [&](QStringView tag) {
        key.regionRank = RegionRank(tag, preferred, key.regionRank);
        key.revision = std::max(key.revision, Revision(tag));
        key.prerelease = key.prerelease || IsPrerelease(tag);
    });
    return key;
}

/// Whether `a` makes a better line than `b`; neither when they tie (the first in input stays).
bool Better(const VersionKey& a, const VersionKey& b) {
    if (a.favourite != b.favourite)
        return a.favourite;
    if (a.played != b.played)
        return a.played > b.played;
    if (a.regionRank != b.regionRank)
        return a.regionRank < b.regionRank;
    if (a.revision != b.revision)
        return a.revision > b.revision;
    return !a.prerelease && b.prerelease;
}

} // namespace

std::vector<int> ChooseGameLines(const std::vector<RomVersion>& versions,
                                 const QStringList& preferredRegions, int pinned) {
    const qsizetype count = qsizetype(versions.size());
    std::vector<int> lines(versions.size());
    std::iota(lines.begin(), lines.end(), 0);

    // The games: each identified version's game, found by its group, then among the games of that
    // group by its system (hashing the group alone spares hashing the long system names). The
    // keys are views of the versions' own strings, which outlive the call.
    struct Game {
        int line;      ///< the game's line so far, first its first version
        int size;      ///< its number of versions
        int sameGroup; ///< another game of the same group (in another system), -1 for none
    };
    std::vector<Game> games;
    QHash<QStringView, int> lastGameOfGroup;
    lastGameOfGroup.reserve(count);
    std::vector<int> gameOf(versions.size(), -1);
    for (qsizetype i = 0; i < count; ++i) {
        const RomVersion& version = versions[size_t(i)];
        if (version.group.isEmpty())
            continue;
        const qsizetype groups = lastGameOfGroup.size();
        int& last = lastGameOfGroup[version.group];
        const bool knownGroup = lastGameOfGroup.size() == groups;
        int game = -1;
        for (int g = knownGroup ? last : -1; g >= 0 && game < 0; g = games[size_t(g)].sameGroup) {
            if (versions[size_t(games[size_t(g)].line)].system == version.system)
                game = g;
        }
        if (game < 0) {
            game = int(games.size());
            games.push_back({int(i), 0, knownGroup ? last : -1});
            last = game;
        }
        ++games[size_t(game)].size;
        gameOf[size_t(i)] = game;
    }

    std::vector<QStringView> preferred;
    preferred.reserve(size_t(preferredRegions.size()));
    for (const QString& region : preferredRegions)
        preferred.push_back(Trimmed(region));

    // Each version of a game with several is parsed once; its first version is parsed first.
    std::vector<VersionKey> keys(versions.size());
    for (qsizetype i = 0; i < count; ++i) {
        const int game = gameOf[size_t(i)];
        if (game < 0 || games[size_t(game)].size < 2)
            continue;
        keys[size_t(i)] = KeyOf(versions[size_t(i)], preferred);
        int& line = games[size_t(game)].line;
        if (line != i && Better(keys[size_t(i)], keys[size_t(line)]))
            line = int(i);
    }
    if (pinned >= 0 && pinned < count && gameOf[size_t(pinned)] >= 0)
        games[size_t(gameOf[size_t(pinned)])].line = pinned;

    for (qsizetype i = 0; i < count; ++i) {
        if (const int game = gameOf[size_t(i)]; game >= 0)
            lines[size_t(i)] = games[size_t(game)].line;
    }
    return lines;
}

// ---- The preferred regions --------------------------------------------------------------------

namespace {

/// A country's region names as game names write them: its own, then its market's.
struct TerritoryRegions {
    QLocale::Territory territory;
    const char16_t* regions; ///< separated by commas
};

// Europe and the PAL countries elsewhere (Australia, New Zealand, South Africa) buy the European
// versions. Canada, Mexico and Brazil buy the American ones (Brazil's PAL-M sets play NTSC
// games). East Asia outside Japan has its own "Asia" versions.
constexpr TerritoryRegions Territories[] = {
    {QLocale::UnitedStates, u"USA"},
    {QLocale::Canada, u"Canada,USA"},
    {QLocale::Mexico, u"Mexico,Latin America,USA"},
    {QLocale::Argentina, u"Argentina,Latin America,USA"},
    {QLocale::Chile, u"Chile,Latin America,USA"},
    {QLocale::Brazil, u"Brazil,USA"},
    {QLocale::UnitedKingdom, u"UK,Europe"},
    {QLocale::Ireland, u"Ireland,UK,Europe"},
    {QLocale::Germany, u"Germany,Europe"},
    {QLocale::Austria, u"Austria,Germany,Europe"},
    {QLocale::Switzerland, u"Switzerland,Europe"},
    {QLocale::France, u"France,Europe"},
    {QLocale::Belgium, u"Belgium,Europe"},
    {QLocale::Netherlands, u"Netherlands,Europe"},
    {QLocale::Luxembourg, u"Luxembourg,Europe"},
    {QLocale::Spain, u"Spain,Europe"},
    {QLocale::Portugal, u"Portugal,Europe"},
    {QLocale::Italy, u"Italy,Europe"},
    {QLocale::Greece, u"Greece,Europe"},
    {QLocale::Sweden, u"Sweden,Scandinavia,Europe"},
    {QLocale::Norway, u"Norway,Scandinavia,Europe"},
    {QLocale::Denmark, u"Denmark,Scandinavia,Europe"},
    {QLocale::Finland, u"Finland,Scandinavia,Europe"},
    {QLocale::Poland, u"Poland,Europe"},
    {QLocale::Czechia, u"Czech,Europe"},
    {QLocale::Hungary, u"Hungary,Europe"},
    {QLocale::Croatia, u"Croatia,Europe"},
    {QLocale::Russia, u"Russia,Europe"},
    {QLocale::Turkey, u"Turkey,Europe"},
    {QLocale::Israel, u"Israel,Europe"},
    {QLocale::SouthAfrica, u"South Africa,Europe"},
    {QLocale::Australia, u"Australia,Europe"},
    {QLocale::NewZealand, u"New Zealand,Australia,Europe"},
    {QLocale::Japan, u"Japan"},
    {QLocale::SouthKorea, u"Korea,Asia"},
    {QLocale::China, u"China,Asia"},
    {QLocale::Taiwan, u"Taiwan,Asia"},
    {QLocale::HongKong, u"Hong Kong,Asia"},
    {QLocale::Singapore, u"Singapore,Asia"},
    {QLocale::India, u"India,Asia"},
};

/// Appends the items of `text` (separated by commas, trimmed) to `out` except empty ones and
/// those `out` has (ignoring letter case).
void AppendRegions(QStringList& out, QStringView text) {
    for (const QStringView item : text.tokenize(u',')) {
        const QStringView region = item.trimmed();
        if (!region.isEmpty() && !out.contains(region, Qt::CaseInsensitive))
            out.append(region.toString());
    }
}

/// The usual spelling of a region name the table knows ("usa" → "USA"); `region` itself else.
QStringView UsualSpelling(QStringView region) {
    static constexpr QStringView Others[] = {u"World", u"Europe", u"Asia", u"Scandinavia"};
    for (const QStringView known : Others) {
        if (known.compare(region, Qt::CaseInsensitive) == 0)
            return known;
    }
    for (const TerritoryRegions& entry : Territories) {
        for (const QStringView known : QStringView(entry.regions).tokenize(u',')) {
            if (known.compare(region, Qt::CaseInsensitive) == 0)
                return known;
        }
    }
    return region;
}

} // namespace

QStringList DefaultPreferredRegions(const QLocale& locale) {
    // A locale without a country (C, POSIX) is taken as the United States.
    QLocale::Territory territory = locale.territory();
    if (territory == QLocale::AnyTerritory)
        territory = QLocale::UnitedStates;
    QStringList regions;
    for (const TerritoryRegions& entry : Territories) {
        if (entry.territory == territory) {
            AppendRegions(regions, entry.regions);
            break;
        }
    }
    AppendRegions(regions, u"World,USA,Europe,Japan");
    return regions;
}

QStringList ParseRegionList(QStringView text) {
    QStringList regions;
    for (const QStringView item : text.tokenize(u',')) {
        const QStringView region = item.trimmed();
        if (!region.isEmpty() && !regions.contains(region, Qt::CaseInsensitive))
            regions.append(UsualSpelling(region).toString());
    }
    return regions;
}

QString RegionListText(const QStringList& regions) {
    return regions.join(u", ");
}

} // namespace vantro
