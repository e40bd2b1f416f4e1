// Holding Down through 1,000 ROMs in the file list of the real window, each ROM with an in-game
// snap in a thumbnail pack that is a 2048 x 2048 PNG of 16 bits a channel (RGBA, one colour: a
// few kilobytes that cost their full pixel count to decode). The key presses come every 33 ms,
// as a key's repeat does: each one is posted when it is due, and the window handles them as its
// event loop turns. Measured, with the pictures and without them (no pack):
//   - the time from the first press until the last ROM is chosen (target: within 1.1 x);
//   - the longest time between two turns of the window's event loop, seen by a 1 ms timer
//     (target: at most 16 ms more).
// With the pictures, also the time until the last ROM's picture is shown.
//
//   vantro_bench_picture_hold [--roms N] [--repeat-ms MS]
#include "bench/bench_window.h"
#include "snapshots/thumbnail_pack.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

using namespace vantro;

/// The ROM folder, the pack and the store, made once.
struct Collection {
    explicit Collection(int roms) {
        if (!dir.isValid())
            bench::Fail(QStringLiteral("cannot create a temporary folder"));
        QDir().mkpath(romFolder());
        QDir().mkpath(snapshotFolder());
        const QString snaps =
            packRoot() + u'/' + DefaultPackSystem + u'/' + PackKindFolder(PackKind::Snap) + u'/';
        QDir().mkpath(snaps);
        // A few pictures of one colour each, encoded once and copied under each ROM's name.
        QByteArrayList encoded;
        for (const QColor colour :
             {QColor(200, 40, 40), QColor(40, 200, 40), QColor(40, 40, 200)}) {
            QImage image(2048, 2048, QImage::Format_RGBA64);
            image.fill(colour);
            const QString path = dir.filePath(QStringLiteral("picture.png"));
            if (!image.save(path, "PNG"))
                bench::Fail(QStringLiteral("cannot write a pack picture"));
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                bench::Fail(QStringLiteral("cannot read a pack picture"));
            encoded << file.readAll();
        }
        pictureBytes = encoded.first().size();
        for (int i = 0; i < roms; ++i) {
            const QString name = QStringLiteral("Rom %1").arg(i, 4, 10, QLatin1Char('0'));
            bench::CreateEmptyFile(romFolder() + u'/' + name + QStringLiteral(".nes"));
            QFile file(snaps + name + QStringLiteral(".png"));
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(encoded[i % encoded.size()]) != encoded[i % encoded.size()].size())
                bench::Fail(QStringLiteral("cannot write ") + file.fileName());
        }
    }
    QString romFolder() const { return dir.filePath(QStringLiteral("roms")); }
    QString snapshotFolder() const { return dir.filePath(QStringLiteral("snaps")); }
    QString packRoot() const { return dir.filePath(QStringLiteral("packs")); }
    QString storeFile() const { return dir.filePath(QStringLiteral("Vantro.conf")); }
    AppSettings settings() const {
        AppSettings s = AppSettings::Defaults();
        s.RomFolder = romFolder() + u'/';
        s.SnapshotFolder = snapshotFolder() + u'/';
        s.UseCustomListBox = false;
        return s;
    }

    QTemporaryDir dir;
    qsizetype pictureBytes = 0;
};

struct Run {
    double toLastMs = 0;     ///< first press until the last ROM is chosen
    double pictureMs = -1;   ///< first press until the last ROM's picture is shown
    double longestGapMs = 0; ///< longest time between two turns of the event loop
};

/// Holds Down through the `roms` ROMs of `collection`, with the pack or without it.
Run HoldDown(const Collection& collection, int roms, int repeatMs, bool pictures) {
    bench::WindowRig rig(collection.storeFile(), collection.settings());
    if (pictures)
        rig.state.packPlaces = {collection.packRoot(), {}};
    frmVantro& window = *rig.window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        bench::Fail(QStringLiteral("the window was not shown"));
    ChoiceListView& list = *window.flbRomFiles;
    const PictureView& picture = *window.imgSnapshot;
    const QString lastPicture = QStringLiteral("Rom %1.png").arg(roms - 1, 4, 10, QLatin1Char('0'));
    const auto lastShown = [&] {
        return picture.hasPicture() && picture.accessibleDescription().endsWith(lastPicture);
    };
    list.setChosenIndex(0);
    list.setFocus();
    // The first ROM's picture, and the window's first paints, before the clock starts.
    QTest::qWait(pictures ? 1000 : 200);

    Run run;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTurn = 0;
    int posted = 0;
    bool chosenLast = false;
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        run.longestGapMs = std::max(run.longestGapMs, double(now - lastTurn) / 1e6);
        lastTurn = now;
        // The presses due by now, as the key's repeat queues them while the window is busy.
        while (posted < roms - 1 && qint64(posted) * repeatMs * 1'000'000 <= now) {
            QCoreApplication::postEvent(&list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down,
                                                             Qt::NoModifier, QString(), true));
            ++posted;
        }
        if (!chosenLast && list.chosenIndex() == roms - 1) {
            chosenLast = true;
            run.toLastMs = double(now) / 1e6;
        }
        if (chosenLast && (!pictures || lastShown())) {
            if (pictures)
                run.pictureMs = double(now) / 1e6;
            loop.quit();
        }
    });
    // A stuck run ends the program instead of holding the bench.
    QTimer::singleShot(roms * repeatMs * 20 + 120'000, &loop, [&] {
        bench::Fail(
            QStringLiteral("the last ROM was not reached (chosen row %1)").arg(list.chosenIndex()));
    });
    ticker.start();
    loop.exec();
    ticker.stop();
    if (rig.dialogs.boxes != 0)
        bench::Fail(QStringLiteral("a box was shown"));
    return run;
}

} // namespace

int main(int argc, char** argv) {
    bench::UseOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    int roms = 1000;
    int repeatMs = 33;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == u"--roms")
            roms = std::max(2, arguments[i + 1].toInt());
        else if (arguments[i] == u"--repeat-ms")
            repeatMs = std::max(1, arguments[i + 1].toInt());
    }
    const Collection collection(roms);
    std::printf("%d ROMs, Down every %d ms, pack snaps 2048x2048 RGBA 16-bit PNG of %lld bytes\n",
                roms, repeatMs, static_cast<long long>(collection.pictureBytes));
    std::fflush(stdout);
    const Run without = HoldDown(collection, roms, repeatMs, false);
    const Run with = HoldDown(collection, roms, repeatMs, true);
    const double ratio = with.toLastMs / without.toLastMs;
    const double more = with.longestGapMs - without.longestGapMs;
    std::printf("reach last ROM: %.0f ms with pictures, %.0f ms without, %.2fx (target <= 1.1x): "
                "%s\n",
                with.toLastMs, without.toLastMs, ratio, ratio <= 1.1 ? "met" : "not met");
    std::printf("longest event-loop gap: %.1f ms with pictures, %.1f ms without, %+.1f ms "
                "(target <= +16 ms): %s\n",
                with.longestGapMs, without.longestGapMs, more, more <= 16 ? "met" : "not met");
    std::printf("last ROM's picture shown: %.0f ms after the first press\n", with.pictureMs);
    return 0;
}
