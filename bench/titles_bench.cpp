// The title view: RomListPane::ReloadTitles for 1,000 ROMs, whose titles are kept in a real
// settings file (listing, loading the titles, numbering equal ones, filling the list).
#include "bench/bench_window.h"
#include "titles/custom_captions.h"

#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

using namespace vantro;

constexpr int RomCount = 1'000;

/// A folder of ROMs and a settings file holding a title for each of them, made once.
struct TitledFolder {
    TitledFolder() {
        if (!dir.isValid())
            bench::Fail(QStringLiteral("cannot create a temporary folder"));
        const QStringList names = bench::MakeRomFolder(romFolder(), RomCount);
        host::NativeSettingsStore writer(storeFile());
        for (int i = 0; i < names.size(); ++i)
            writer.write(CustomCaptionsSection, names[i], bench::RomTitle(i));
        writer.commit();
    }
    QString romFolder() const { return dir.filePath(QStringLiteral("roms")); }
    QString storeFile() const { return dir.filePath(QStringLiteral("Vantro.conf")); }
    AppSettings settings() const {
        AppSettings s = AppSettings::Defaults();
        s.RomFolder = romFolder() + u'/';
        s.SnapshotFolder = dir.path() + u'/';
        s.UseCustomListBox = true;
        return s;
    }
    QTemporaryDir dir;
};

const TitledFolder& Folder() {
    static const TitledFolder folder;
    return folder;
}

bool checkRig(benchmark::State& state, const bench::WindowRig& rig) {
    if (rig.window->lstRomFiles->count() != RomCount) {
        state.SkipWithError("the title list does not hold every ROM");
        return false;
    }
    if (rig.dialogs.boxes != 0) {
        state.SkipWithError("a box was shown");
        return false;
    }
    return true;
}

/// ReloadTitles alone, the window not shown.
void BM_ReloadTitles(benchmark::State& state) {
    bench::WindowRig rig(Folder().storeFile(), Folder().settings());
    if (!checkRig(state, rig))
        return;
    for (auto _ : state)
        rig.window->romList->ReloadTitles();
    checkRig(state, rig);
    state.counters["files"] = RomCount;
}
BENCHMARK(BM_ReloadTitles)->Unit(benchmark::kMillisecond)->UseRealTime();

/// ReloadTitles on the shown window, followed by the events it causes (the list's layout and
/// painting, drawn off screen).
void BM_ReloadTitlesShown(benchmark::State& state) {
    bench::WindowRig rig(Folder().storeFile(), Folder().settings());
    rig.window->show();
    if (!QTest::qWaitForWindowExposed(rig.window.get())) {
        state.SkipWithError("the window was not shown");
        return;
    }
    if (!checkRig(state, rig))
        return;
    for (auto _ : state) {
        rig.window->romList->ReloadTitles();
        QCoreApplication::processEvents();
    }
    checkRig(state, rig);
    state.counters["files"] = RomCount;
}
BENCHMARK(BM_ReloadTitlesShown)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return vantro::bench::RunWindowBenchmarks(argc, argv);
}
