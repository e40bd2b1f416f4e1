// One line per game at 10,000 identified ROMs, on the real main window in the file view: one
// regrouping as the window's thread runs it (the identification and the play history looked up
// for every ROM, the versions grouped and chosen, both lists' lines shown again), without a play
// history and with one of 1,000 games played.
#include "app/history/play_history_menus.h"
#include "app/lines/game_lines.h"
#include "app/lines/game_lines_menus.h"
#include "bench/bench_window.h"
#include "history/play_history.h"
#include "identify/rom_hashes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

using namespace vantro;

constexpr int RomCount = 10'000;

/// The versions of a made-up game, as a full set names them.
const char* const Versions[] = {" (USA)", " (Europe)", " (Japan)", " (USA) (Rev 1)", " (Beta)"};

/// A ROM folder of RomCount small ROMs, about 3,500 games of one to five versions, and a DAT
/// folder whose DAT lists them all.
class IdentifiedRomFolder {
public:
    IdentifiedRomFolder() {
        QDir(m_dir.path()).mkpath(QStringLiteral("roms"));
        QDir(m_dir.path()).mkpath(QStringLiteral("dat"));
        QByteArray dat;
        int game = 0;
        for (int made = 0; made < RomCount; ++game)
            for (int version = 0; version <= game % 5 && made < RomCount; ++version, ++made) {
                const QString name = QStringLiteral("Game %1").arg(game, 5, 10, QLatin1Char('0')) +
                                     QLatin1StringView(Versions[version]);
                const QByteArray bytes = name.toUtf8().repeated(8);
                write(romFolder() + name + QStringLiteral(".nes"), bytes);
                const HashedBytes hashes = HashRom(bytes).whole;
                if (made % 10 == 0)
                    m_played.append({hashes.sha1, romFolder() + name + QStringLiteral(".nes")});
                dat += QStringLiteral("game ( name \"%1\" rom ( name \"%1.nes\" size %2 crc %3 "
                                      "sha1 %4 ) )\n")
                           .arg(name)
                           .arg(hashes.size)
                           .arg(hashes.crc32, 8, 16, QLatin1Char('0'))
                           .arg(QString::fromLatin1(hashes.sha1.toHex()))
                           .toUtf8();
            }
        write(m_dir.filePath(QStringLiteral("dat/set.dat")), dat);
        writeHistory();
    }

    QString historyFile() const { return m_dir.filePath(QStringLiteral("history.sqlite")); }
    QString romFolder() const { return m_dir.filePath(QStringLiteral("roms/")); }
    QString storeFile() const { return m_dir.filePath(QStringLiteral("Vantro.conf")); }
    IdentityPlaces places() const {
        return {m_dir.filePath(QStringLiteral("dat")), m_dir.filePath(QStringLiteral("cache"))};
    }

private:
    /// Every tenth ROM played once, a day apart.
    void writeHistory() const {
        PlayHistory history(historyFile());
        if (!history.open())
            bench::Fail(QStringLiteral("cannot open the play history: ") + history.error());
        QDateTime day(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
        for (const auto& [sha1, path] : m_played)
            if (!history.addSession({PlayKeyOfSha1(sha1), path, day = day.addDays(1), 600}))
                bench::Fail(QStringLiteral("cannot write the play history: ") + history.error());
    }

    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            bench::Fail(QStringLiteral("cannot write ") + path);
    }

    QTemporaryDir m_dir;
    QList<std::pair<QByteArray, QString>> m_played; ///< SHA-1 and path of each ROM played
};

void BM_RegroupIdentifiedRoms(benchmark::State& state) {
    static const IdentifiedRomFolder folder;
    AppSettings settings = AppSettings::Defaults();
    settings.RomFolder = folder.romFolder();
    settings.UseCustomListBox = false;
    const bool withHistory = state.range(0) != 0;
    state.SetLabel(withHistory ? "history of 1,000 games" : "no history");
    bench::WindowRig rig(folder.storeFile(), settings, folder.places(),
                         withHistory ? folder.historyFile() : QString());
    rig.window->playHistory->openHistory();
    rig.window->romList->startIdentifying();
    if (!QTest::qWaitFor([&] { return !rig.window->romList->identities().isChecking(); },
                         120'000)) {
        state.SkipWithError("the ROMs were not identified in time");
        return;
    }
    GameLines& lines = rig.window->gameLines->lines();
    lines.setOn(true);
    const int shown = rig.window->flbRomFiles->model()->rowCount();
    for (auto _ : state)
        lines.regroup();
    state.counters["roms"] = double(rig.window->flbRomFiles->items().size());
    state.counters["lines"] = shown;
}
BENCHMARK(BM_RegroupIdentifiedRoms)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return vantro::bench::RunWindowBenchmarks(argc, argv);
}
