// Saves the settings and the titles into the store file named by its argument, round after round
// until it is killed, the way the shutdown saves them: the titles and the settings written, then
// one commit. Prints "ready" once the first round is in the store. Started by store_kill_test.
#include "host/native_file_system.h"
#include "host/native_processes.h"
#include "host/native_settings_store.h"
#include "store_rounds.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace {

/// A store that cannot be written shows a box in the program; here it ends the writer.
class NoBoxes final : public vantro::host::Dialogs {
public:
    int messageBox(const QString& prompt, int, const QString&) override { fail(prompt); }
    QString inputBox(const QString& prompt, const QString&, const QString&) override {
        fail(prompt);
    }
    std::optional<QString> browseForFolder(const QString& title, const QString&) override {
        fail(title);
    }

private:
    [[noreturn]] static void fail(const QString& text) {
        std::fprintf(stderr, "store_writer: unexpected box: %s\n", qPrintable(text));
        std::exit(3);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_writer STORE-FILE\n");
        return 2;
    }
    using namespace vantro;
    host::NativeSettingsStore store(QString::fromLocal8Bit(argv[1]));
    host::NativeFileSystem files;
    host::NativeProcesses processes;
    NoBoxes dialogs;
    host::Host host{store, files, processes, dialogs};
    const QString startFolder = QDir::currentPath() + u'/';
    for (int round = 0;; ++round) {
        WriteCustomCaptions(*store_rounds::TitlesOf(round), store);
        SaveSettings(store_rounds::SettingsOf(round), startFolder, host);
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
