// The memory a DAT pack of a real pack's shape (WriteDatPack: 92 DATs, 110,000 entries, about
// 28 MB) costs the process: the same program runs three times, with the pack in the DAT folder,
// with the same pack whose games link clones to parents, and without, each doing 50 checks of a
// ROM folder of 1,000 ROMs through RomIdentities as the window does; each run prints its resident
// memory (current and highest) once the pack is loaded and after the 50 checks. Target: at most
// 40 MiB more with the pack, at every point.
//
//   vantro_bench_dat_memory            runs all three and prints the table
//   vantro_bench_dat_memory --run dats|clones|none <root>   one run (what the table runs)
#include "bench/bench_support.h"
#include "bench/dat_pack.h"
#include "host/native_file_system.h"
#include "identify/dat_files.h"
#include "identify/rom_identities.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

#include <sys/resource.h>

namespace {

using namespace vantro;

constexpr int Checks = 50;
constexpr int FolderRoms = 1000;
constexpr qsizetype RomSize = 32 * 1024;

// The resident memory now, in MiB, from /proc/self/statm.
double CurrentMiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        bench::Fail(QStringLiteral("cannot read /proc/self/statm"));
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The highest resident memory so far, in MiB.
double HighestMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void MakeCollection(const QString& root) {
    host::NativeFileSystem files;
    const QString roms = root + QStringLiteral("/roms");
    files.makeFolder(roms);
    files.makeFolder(root + QStringLiteral("/none"));
    for (int i = 0; i < FolderRoms; ++i) {
        QByteArray rom(RomSize, Qt::Uninitialized);
        QRandomGenerator random{quint32(i)};
        random.fillRange(reinterpret_cast<quint32*>(rom.data()), RomSize / 4);
        rom.replace(0, 4, QByteArrayView("NES\x1A"));
        files.writeFile(roms + u'/' + bench::RomFileName(i), rom);
    }
    bench::WriteDatPack(root + QStringLiteral("/dats"));
    bench::DatPackShape clones;
    clones.clones = true;
    bench::WriteDatPack(root + QStringLiteral("/clones"), clones);
}

// One run: prints "loaded <current> <highest>" and "checked <current> <highest>" in MiB.
int Run(const QString& datFolder, const QString& root) {
    host::NativeFileSystem files;
    const QString roms = root + QStringLiteral("/roms");
    const host::NameList names = files.listFiles(roms);
    {
        // The pack as a check loads it, kept while the memory is measured.
        const DatIndex index = LoadDats(files, {datFolder}, [](const QString&) {});
        std::printf("loaded %.1f %.1f %lld\n", CurrentMiB(), HighestMiB(),
                    static_cast<long long>(index.romCount()));
    }
    QTemporaryDir cache;
    RomIdentities identities(files, {datFolder, cache.filePath(QStringLiteral("hashes"))},
                             [](const QString&) {});
    for (int i = 0; i < Checks; ++i) {
        QEventLoop loop;
        QObject::connect(&identities, &RomIdentities::finished, &loop, &QEventLoop::quit);
        identities.check(roms, names, QStringLiteral("*.nes;*.fam"));
        // Once a check found no DAT in the folder, the next ones start nothing.
        if (identities.isChecking())
            loop.exec();
    }
    std::printf("checked %.1f %.1f %d\n", CurrentMiB(), HighestMiB(), identities.knownCount());
    return 0;
}

struct Figures {
    double loaded = 0;
    double loadedHighest = 0;
    double checked = 0;
    double checkedHighest = 0;
};

Figures RunChild(const QString& which, const QString& root) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), which, root});
    if (!child.waitForFinished(600'000) || child.exitCode() != 0)
        bench::Fail(QStringLiteral("the run ") + which + QStringLiteral(" failed"));
    Figures figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 3)
            continue;
        if (f[0] == "loaded")
            figures = {f[1].toDouble(), f[2].toDouble(), figures.checked, figures.checkedHighest};
        else if (f[0] == "checked")
            figures = {figures.loaded, figures.loadedHighest, f[1].toDouble(), f[2].toDouble()};
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == u"--run")
        return Run(
            args[3] + u'/' +
                (args[2] == u"dats" || args[2] == u"clones" ? args[2] : QStringLiteral("none")),
            args[3]);

    QTemporaryDir root;
    MakeCollection(root.path());
    const Figures none = RunChild(QStringLiteral("none"), root.path());
    const Figures dats = RunChild(QStringLiteral("dats"), root.path());
    const Figures clones = RunChild(QStringLiteral("clones"), root.path());
    std::printf("%-40s %10s %10s %10s %12s %10s\n", "resident memory, MiB", "no DATs", "pack",
                "more", "with links", "more");
    const auto row = [](const char* what, double a, double b, double c) {
        std::printf("%-40s %10.1f %10.1f %10.1f %12.1f %10.1f\n", what, a, b, b - a, c, c - a);
    };
    row("pack loaded: current", none.loaded, dats.loaded, clones.loaded);
    row("pack loaded: highest", none.loadedHighest, dats.loadedHighest, clones.loadedHighest);
    row("after 50 checks: current", none.checked, dats.checked, clones.checked);
    row("after 50 checks: highest", none.checkedHighest, dats.checkedHighest,
        clones.checkedHighest);
    return 0;
}
