// One line per game: ChooseGameLines over a list of identified ROMs made up like a real set (about
// 3,500 games of 1 to 5 versions each in four systems, with regions, revisions, betas and
// prototypes, a few played and favourite), with the US English and the German region order.

#include "identify/game_versions.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

using namespace vantro;

/// A small fixed pseudo-random sequence, so that every run times the same list.
class Sequence {
public:
    // Returns a value in [0, below): one linear congruential step on the 64-bit state, wrapping
    // modulo 2^64, then the bits from 33 up reduced modulo `below`. `below` must be positive.
    int next(int below) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state >> 33) % std::uint64_t(below));
    }

private:
    // The start is fixed, so each run draws the same sequence and times the same list.
    std::uint64_t state = 20261214;
};

/// `count` identified ROMs: games of 1 to 5 versions (2.8 on average) until the count is reached.
std::vector<RomVersion> MakeVersions(int count) {
    // Systems go round by game number, so consecutive games are on different systems.
    static const std::array<const char*, 4> Systems = {"Nintendo - NES", "Nintendo - SNES",
                                                       "Sega - Mega Drive", "Nintendo - Game Boy"};
    static const std::array<const char*, 6> Words = {"Dragon", "Quest",  "Star",
                                                     "Racing", "Castle", "Legend"};
    static const std::array<const char*, 12> Regions = {"(USA)",
                                                        "(Europe)",
                                                        "(Japan)",
                                                        "(USA, Europe)",
                                                        "(World)",
                                                        "(Japan, USA)",
                                                        "(Korea)",
                                                        "(France)",
                                                        "(Germany)",
                                                        "(Brazil)",
                                                        "(Europe) (En,Fr,De)",
                                                        "(Japan) (En,Ja)"};
    // 1 to 5 versions: 20%, 25%, 25%, 15%, 15%.
    static const std::array<int, 20> VersionCounts = {1, 1, 1, 1, 2, 2, 2, 2, 2, 3,
                                                      3, 3, 3, 3, 4, 4, 4, 5, 5, 5};
    // A new sequence on each call, so every call with the same count builds the same list.
    Sequence random;
    // As the play history gives them: in UTC.
    const QDateTime played = QDateTime::fromSecsSinceEpoch(1'765'000'000, Qt::UTC);
    std::vector<RomVersion> versions;
    versions.reserve(size_t(count));
    // Games are added until `count` ROMs exist. The inner loop also stops at `count`, so the last
    // game may have fewer versions than were drawn.
    for (int game = 0; int(versions.size()) < count; ++game) {
        const QString system = QString::fromUtf8(Systems[size_t(game) % Systems.size()]);
        // The game number at the end keeps titles apart, since only 36 word pairs exist.
        const QString title = QStringLiteral("%1 %2 %3")
                                  .arg(QString::fromUtf8(Words[size_t(random.next(6))]),
                                       QString::fromUtf8(Words[size_t(random.next(6))]))
                                  .arg(game);
        // Each of the 20 slots is a 5% share. The mean is (4 + 10 + 15 + 12 + 15) / 20 = 2.8
        // versions.
        const int versionCount = VersionCounts[size_t(random.next(20))];
        for (int v = 0; v < versionCount && int(versions.size()) < count; ++v) {
            QString name = title + u' ' + QString::fromUtf8(Regions[size_t(random.next(12))]);
            // Draws 0 to 3 add a revision, Rev A, beta or prototype tag, so about six names in ten
            // carry only a region.
            const int extra = random.next(10);
            if (extra == 0)
                name += QStringLiteral(" (Rev %1)").arg(1 + random.next(2));
            else if (extra == 1)
                name += QStringLiteral(" (Rev A)");
            else if (extra == 2)
                name += QStringLiteral(" (Beta)");
            else if (extra == 3)
                name += QStringLiteral(" (Proto 2)");
            RomVersion version{title, system, name, false, {}};
            // A draw of 0 makes a favourite that is also played, and 1 or 2 a played ROM only:
            // about 1% favourites and 3% played, each within 100,000 seconds after `played`.
            const int use = random.next(100);
            version.favourite = use == 0;
            if (use < 3)
                version.lastPlayed = played.addSecs(random.next(100'000));
            versions.push_back(std::move(version));
        }
    }
    return versions;
}

void BM_ChooseGameLines(benchmark::State& state) {
    // range(0) is the ROM count, and range(1) picks the locale whose default region order is used.
    const std::vector<RomVersion> versions = MakeVersions(int(state.range(0)));
    const QStringList regions =
        DefaultPreferredRegions(state.range(1) ? QLocale(QLocale::German, QLocale::Germany)
                                               : QLocale(QLocale::English, QLocale::UnitedStates));
    state.SetLabel(state.range(1) ? "German order" : "US English order");
    std::vector<int> lines;
    for (auto _ : state) {
        lines = ChooseGameLines(versions, regions, 7);
        // DoNotOptimize keeps the result from being dropped as unused.
        benchmark::DoNotOptimize(lines.data());
    }
    // Counts the entries equal to their own index and reports them as games.
    int games = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        games += lines[i] == int(i);
    state.counters["roms"] = double(versions.size());
    state.counters["games"] = games;
}
// Runs all four pairs: 10,000 or 100,000 ROMs, each with the US English or the German order.
BENCHMARK(BM_ChooseGameLines)
    ->ArgsProduct({{10'000, 100'000}, {0, 1}})
    ->ArgNames({"roms", "german"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
