/*
 * Builds one settings record from the defaults with every field shown here set to a non-default
 * value, then hands it to the optional `change` callback and returns the result, so each test
 * alters only what it needs.
 */
#include "support/sample_settings.h"

namespace vantro::testing {

AppSettings SampleSettings(const std::function<void(AppSettings&)>& change) {
    AppSettings s = AppSettings::Defaults();
    s.EmuExe = QStringLiteral("/opt/My Emus/emu");
    s.EmuParams = QStringLiteral("-F 2 --full");
    s.FilePattern = QStringLiteral("*.nes;*.fam;*.unf");
    s.RomFilenamePos = 1;
    s.RomFolder = QStringLiteral("/home/ann/ROMs/");
    s.ShowStatusBar = false;
    s.SnapshotFolder = QStringLiteral("/home/ann/Snaps/");
    s.StartupFolder = QStringLiteral("/tmp/");
    s.SaveToFile = false;
    s.UseCustomListBox = true;
    s.FormLeft = -300;
    s.FormTop = 45;
    s.FormWidth = 9000;
    s.FormHeight = 6015;
    // An empty std::function converts to false, and calling one throws std::bad_function_call, so
    // this check is what lets the default argument mean "no change".
    if (change)
        change(s);
    return s;
}

} // namespace vantro::testing
