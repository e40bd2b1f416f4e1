// Makes what the start-up comparison needs under ROOT, through Vantro's own settings code:
//   ROOT/roms-1000, ROOT/roms-10000,
//   ROOT/roms-100000                       folders of ROMs (and a few other entries)
//   ROOT/roms-empty                        a ROM folder with nothing in it
//   ROOT/snaps                             an empty snapshot folder
//   ROOT/config-titles/Vantro/Vantro.conf  1,000 ROMs in the title view, a title for each
//   ROOT/config-files/Vantro/Vantro.conf   10,000 ROMs in the file view
//   ROOT/config-files-100000/...           100,000 ROMs in the file view
//   ROOT/config-files-empty/...            the empty folder in the file view
// and prints the window's outer geometry in pixels ("X Y WIDTH HEIGHT") for the minimal program.
//
//   vantro_bench_startup_fixture ROOT
#include "app/base/twips.h"
#include "bench/bench_support.h"
#include "host/native_file_system.h"
#include "host/native_settings_store.h"
#include "settings/app_settings.h"
#include "titles/custom_captions.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

using namespace vantro;

/// Writes the settings (and the titles of `titled`) to ROOT/NAME/Vantro/Vantro.conf.
void writeConfig(const QString& root, const QString& name, const AppSettings& settings,
                 const QStringList& titled) {
    const QString folder = root + u'/' + name + QStringLiteral("/Vantro");
    if (!QDir().mkpath(folder))
        bench::Fail(QStringLiteral("cannot create ") + folder);
    host::NativeSettingsStore store(folder + QStringLiteral("/Vantro.conf"));
    host::NativeFileSystem files;
    bench::NoProcesses processes;
    bench::AnsweringDialogs dialogs;
    host::Host host{store, files, processes, dialogs};
    for (int i = 0; i < titled.size(); ++i)
        store.write(CustomCaptionsSection, titled[i], bench::RomTitle(i));
    SaveSettings(settings, root + u'/', host); // commits the titles too
    if (dialogs.boxes != 0)
        bench::Fail(QStringLiteral("the settings could not be written to ") + folder);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: vantro_bench_startup_fixture ROOT\n");
        return 2;
    }
    const QString root = QDir(arguments[1]).absolutePath();
    const QStringList titled = bench::MakeRomFolder(root + QStringLiteral("/roms-1000"), 1'000);
    bench::MakeRomFolder(root + QStringLiteral("/roms-10000"), 10'000);
    bench::MakeRomFolder(root + QStringLiteral("/roms-100000"), 100'000);
    QDir().mkpath(root + QStringLiteral("/roms-empty"));
    QDir().mkpath(root + QStringLiteral("/snaps"));

    AppSettings settings = AppSettings::Defaults();
    settings.SnapshotFolder = root + QStringLiteral("/snaps/");
    settings.StartupFolder = root + u'/';

    settings.RomFolder = root + QStringLiteral("/roms-1000/");
    settings.UseCustomListBox = true;
    writeConfig(root, QStringLiteral("config-titles"), settings, titled);

    settings.RomFolder = root + QStringLiteral("/roms-10000/");
    settings.UseCustomListBox = false;
    writeConfig(root, QStringLiteral("config-files"), settings, {});

    settings.RomFolder = root + QStringLiteral("/roms-100000/");
    writeConfig(root, QStringLiteral("config-files-100000"), settings, {});

    settings.RomFolder = root + QStringLiteral("/roms-empty/");
    writeConfig(root, QStringLiteral("config-files-empty"), settings, {});

    std::printf("%d %d %d %d\n", ToPixels(settings.FormLeft), ToPixels(settings.FormTop),
                ToPixels(settings.FormWidth), ToPixels(settings.FormHeight));
    return 0;
}
