// Stepping through snapshots: the time from one snapshot to the next when the picture is
// clicked, for 256x240 PNG and JPEG pictures in a snapshot folder of 50,000 other files; and
// choosing a ROM that has no snapshot of its own but pictures in a thumbnail pack of 5,000
// pictures per kind, and stepping through those.
#include "app/pictures/picture_pane.h"
#include "bench/bench_window.h"
#include "snapshots/thumbnail_pack.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

using namespace vantro;

constexpr int OtherSnapshots = 50'000;
constexpr int LastNumber = 20; // pictures _02 to _20 exist for each ROM
constexpr int PackPicturesPerKind = 5'000;

/// A picture like a console's screen: 8x8 tiles from a small palette, different for each seed.
QImage screenPicture(quint32 seed) {
    QImage image(256, 240, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    const QRgb palette[] = {0xff000000, 0xff5c94fc, 0xfffcfcfc, 0xffc84c0c,
                            0xff00a800, 0xfffcbcb0, 0xff880000, 0xfffca044};
    QPainter painter(&image);
    for (int y = 0; y < 240; y += 8)
        for (int x = 0; x < 256; x += 8) {
            const QRgb colour = palette[random.bounded(8)];
            painter.fillRect(x, y, 8, 8, QColor::fromRgb(colour));
            if (random.bounded(4) == 0) // some detail inside the tile
                painter.fillRect(x + 2, y + 2, 4, 3, QColor::fromRgb(palette[random.bounded(8)]));
        }
    return image;
}

/// The ROM folder (two ROMs) and the snapshot folder, made once.
struct SnapshotFolders {
    SnapshotFolders() {
        if (!dir.isValid())
            bench::Fail(QStringLiteral("cannot create a temporary folder"));
        QDir().mkpath(romFolder());
        QDir().mkpath(snapshotFolder());
        bench::CreateEmptyFile(romFolder() + QStringLiteral("/Jpeg Game.nes"));
        bench::CreateEmptyFile(romFolder() + QStringLiteral("/Png Game.nes"));
        for (int i = 0; i < OtherSnapshots; ++i)
            bench::CreateEmptyFile(
                snapshotFolder() + u'/' +
                QString(bench::RomFileName(i))
                    .replace(QStringLiteral(".nes"), QStringLiteral(".png"), Qt::CaseInsensitive));
        for (int n = 1; n <= LastNumber; ++n) {
            const QString suffix =
                n == 1 ? QString() : QStringLiteral("_%1").arg(n, 2, 10, QChar(u'0'));
            save(screenPicture(quint32(n)),
                 QStringLiteral("Png Game") + suffix + QStringLiteral(".png"));
            save(screenPicture(quint32(100 + n)),
                 QStringLiteral("Jpeg Game") + suffix + QStringLiteral(".jpg"));
        }
        makePack();
    }
    /// The pack: 5,000 other pictures per kind (empty files) and a picture of each kind for the
    /// two pack ROMs, which sort after the others ("Zpack One.nes", "Zpack Two.nes").
    void makePack() {
        const QString system = packRoot() + u'/' + DefaultPackSystem + u'/';
        const QSize sizes[] = {{256, 240}, {256, 240}, {512, 720}, {400, 150}};
        for (const PackKind kind : PackKinds) {
            const QString kindFolder = system + PackKindFolder(kind) + u'/';
            QDir().mkpath(kindFolder);
            for (int i = 0; i < PackPicturesPerKind; ++i)
                bench::CreateEmptyFile(kindFolder + QString(bench::RomFileName(i))
                                                        .replace(QStringLiteral(".nes"),
                                                                 QStringLiteral(".png"),
                                                                 Qt::CaseInsensitive));
            for (const QString& rom : {QStringLiteral("Zpack One"), QStringLiteral("Zpack Two")}) {
                const QImage picture =
                    screenPicture(quint32(qHash(rom) + int(kind))).scaled(sizes[int(kind)]);
                if (!picture.save(kindFolder + rom + QStringLiteral(".png")))
                    bench::Fail(QStringLiteral("cannot write a pack picture"));
            }
        }
        for (const QString& rom : {QStringLiteral("Zpack One"), QStringLiteral("Zpack Two")})
            bench::CreateEmptyFile(romFolder() + u'/' + rom + QStringLiteral(".nes"));
    }
    QString packRoot() const { return dir.filePath(QStringLiteral("packs")); }

    void save(const QImage& image, const QString& name) const {
        if (!image.save(snapshotFolder() + u'/' + name))
            bench::Fail(QStringLiteral("cannot write ") + name);
    }
    QString romFolder() const { return dir.filePath(QStringLiteral("roms")); }
    QString snapshotFolder() const { return dir.filePath(QStringLiteral("snaps")); }
    QString storeFile() const { return dir.filePath(QStringLiteral("Vantro.conf")); }
    AppSettings settings() const {
        AppSettings s = AppSettings::Defaults();
        s.RomFolder = romFolder() + u'/';
        s.SnapshotFolder = snapshotFolder() + u'/';
        s.UseCustomListBox = false;
        return s;
    }
    QTemporaryDir dir;
};

/// Waits until the picture box of `window` shows what was asked of it: its pictures are found
/// and decoded on a worker thread, so a step's time runs until the picture is there. Woken by the
/// worker's result itself (no polling interval in the time).
bool PictureShown(const frmVantro& window) {
    const auto* pane = window.findChild<PicturePane*>();
    if (pane == nullptr)
        return false;
    while (pane->isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

const SnapshotFolders& Folders() {
    static const SnapshotFolders folders;
    return folders;
}

enum class Format { Jpeg = 0, Png = 1 }; // the ROM's row in the sorted file list

/// Chooses the ROM of `format` in the shown window, then left-clicks the picture again and
/// again, each click showing the next numbered snapshot (_02 to _20, then _02 again). With
/// `paint`, the picture box is also drawn (scaled to its size) after each click.
void BM_SnapshotStep(benchmark::State& state, Format format, bool paint) {
    bench::WindowRig rig(Folders().storeFile(), Folders().settings());
    frmVantro& window = *rig.window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    window.flbRomFiles->setChosenIndex(int(format));
    PictureView* picture = window.imgSnapshot;
    const QPoint centre = picture->rect().center();
    QTest::mouseClick(picture, Qt::LeftButton, {}, centre); // reads the snapshot folder once
    PictureShown(window);

    for (auto _ : state) {
        if (window.SnapshotNumber + 1 >= LastNumber)
            window.SnapshotNumber = 0; // the next click shows _02
        QTest::mouseClick(picture, Qt::LeftButton, {}, centre);
        PictureShown(window);
        if (paint)
            picture->repaint();
        if (!picture->hasPicture()) {
            state.SkipWithError("a snapshot was not shown");
            break;
        }
    }
    if (rig.dialogs.boxes != 0)
        state.SkipWithError("a box was shown");
    state.counters["other_files"] = OtherSnapshots;
}
BENCHMARK_CAPTURE(BM_SnapshotStep, png, Format::Png, false)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SnapshotStep, png_painted, Format::Png, true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SnapshotStep, jpeg, Format::Jpeg, false)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SnapshotStep, jpeg_painted, Format::Jpeg, true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

/// The window with the pack found, shown; nothing when it could not be shown.
std::unique_ptr<bench::WindowRig> PackRig(benchmark::State& state) {
    auto rig = std::make_unique<bench::WindowRig>(Folders().storeFile(), Folders().settings());
    rig->state.packPlaces = {Folders().packRoot(), {}};
    rig->window->show();
    if (!QTest::qWaitForWindowExposed(rig->window.get())) {
        state.SkipWithError("the window was not shown");
        return nullptr;
    }
    return rig;
}

constexpr int PackRow = 2; // "Zpack One.nes"; "Zpack Two.nes" follows

/// Chooses the two pack ROMs in turn: each choice looks for the ROM's own snapshots, then
/// probes the pack for its pictures and decodes its in-game snap (256x240 PNG). With `paint`,
/// the picture box is also drawn.
void BM_PackChoice(benchmark::State& state, bool paint) {
    const auto rig = PackRig(state);
    if (!rig)
        return;
    frmVantro& window = *rig->window;
    int next = 0;
    for (auto _ : state) {
        window.flbRomFiles->setChosenIndex(PackRow + next);
        next = 1 - next;
        PictureShown(window);
        if (paint)
            window.imgSnapshot->repaint();
        if (!window.imgSnapshot->hasPicture()) {
            state.SkipWithError("the pack picture was not shown");
            break;
        }
    }
    if (rig->dialogs.boxes != 0)
        state.SkipWithError("a box was shown");
    state.counters["pack_pictures_per_kind"] = PackPicturesPerKind;
}
BENCHMARK_CAPTURE(BM_PackChoice, png, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PackChoice, png_painted, true)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// Left-clicks through a pack ROM's series: snap, title, box art (512x720), logo (400x150),
/// then around past its hundred snapshot numbers, none of which has a picture, to the snap.
void BM_PackStep(benchmark::State& state) {
    const auto rig = PackRig(state);
    if (!rig)
        return;
    frmVantro& window = *rig->window;
    window.flbRomFiles->setChosenIndex(PackRow);
    PictureShown(window);
    PictureView* picture = window.imgSnapshot;
    const QPoint centre = picture->rect().center();
    for (auto _ : state) {
        QTest::mouseClick(picture, Qt::LeftButton, {}, centre);
        PictureShown(window);
        if (!picture->hasPicture()) {
            state.SkipWithError("a pack picture was not shown");
            break;
        }
    }
    state.counters["pack_pictures_per_kind"] = PackPicturesPerKind;
}
BENCHMARK(BM_PackStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return vantro::bench::RunWindowBenchmarks(argc, argv);
}
