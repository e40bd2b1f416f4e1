// Type to filter at 100,000 ROMs: one keystroke's filtering and the list's update (its layout and
// painting, drawn off screen), on the real main window in the file view. For reference, the same
// keystrokes through a QSortFilterProxyModel with a fixed, case-insensitive string over the same
// names in a plain list.
#include "app/lists/list_filter.h"
#include "bench/bench_window.h"

#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

using namespace vantro;

constexpr int RomCount = 100'000;

const bench::BigRomFolder& Folder() {
    static const bench::BigRomFolder folder(RomCount);
    return folder;
}

/// The keystrokes timed: the field's text before and after.
struct Keystroke {
    const char* name;
    const char* from;
    const char* to;
};
const Keystroke Keystrokes[] = {
    {"first_letter_matching_all", "", "e"},
    {"first_letter", "", "7"},
    {"second_letter", "7", "77"},
    {"backspace", "77", "7"},
    {"typing_a_name", "Dragon 4", "Dragon 42"},
    {"clearing", "7", ""},
};

bool waitShown(benchmark::State& state, QWidget& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was not shown");
        return false;
    }
    return true;
}

/// One keystroke in the filter field of the shown main window, and the events it causes.
void BM_FilterKeystroke(benchmark::State& state) {
    const Keystroke& k = Keystrokes[state.range(0)];
    state.SetLabel(k.name);
    bench::WindowRig rig(Folder().storeFile(), Folder().settings(false));
    if (!waitShown(state, *rig.window))
        return;
    if (rig.window->flbRomFiles->count() != RomCount) {
        state.SkipWithError("the file list does not hold every ROM");
        return;
    }
    ListFilter& filter = *rig.window->fileFilter;
    filter.type(QStringLiteral("x")); // opens the field and folds the texts once
    QLineEdit& field = *filter.field();
    const QString from = QString::fromUtf8(k.from);
    const QString to = QString::fromUtf8(k.to);
    for (auto _ : state) {
        state.PauseTiming();
        field.setText(from);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        field.setText(to);
        QCoreApplication::processEvents();
    }
    state.counters["shown"] = rig.window->flbRomFiles->model()->rowCount();
    state.counters["files"] = RomCount;
}
BENCHMARK(BM_FilterKeystroke)
    ->DenseRange(0, std::size(Keystrokes) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// The first keystroke after the list was filled: the texts are folded first.
void BM_FilterFirstKeystrokeAfterFill(benchmark::State& state) {
    bench::WindowRig rig(Folder().storeFile(), Folder().settings(false));
    if (!waitShown(state, *rig.window))
        return;
    ListFilter& filter = *rig.window->fileFilter;
    for (auto _ : state) {
        state.PauseTiming();
        filter.close();
        rig.window->flbRomFiles->refresh(); // a new listing: its texts are not folded yet
        QCoreApplication::processEvents();
        state.ResumeTiming();
        filter.type(QStringLiteral("7"));
        QCoreApplication::processEvents();
    }
    state.counters["files"] = RomCount;
}
BENCHMARK(BM_FilterFirstKeystrokeAfterFill)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The same keystrokes through QSortFilterProxyModel (fixed string, case-insensitive) in a
/// plain list of the same names.
void BM_SortFilterProxyKeystroke(benchmark::State& state) {
    const Keystroke& k = Keystrokes[state.range(0)];
    state.SetLabel(k.name);
    QStringListModel names(Folder().names());
    QSortFilterProxyModel proxy;
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSourceModel(&names);
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&proxy);
    view.resize(320, 400);
    if (!waitShown(state, view))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        proxy.setFilterFixedString(QString::fromUtf8(k.from));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        proxy.setFilterFixedString(QString::fromUtf8(k.to));
        QCoreApplication::processEvents();
    }
    state.counters["shown"] = proxy.rowCount();
}
BENCHMARK(BM_SortFilterProxyKeystroke)
    ->DenseRange(0, std::size(Keystrokes) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return vantro::bench::RunWindowBenchmarks(argc, argv);
}
