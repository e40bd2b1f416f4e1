// How the emulator's start is composed from the settings: program, arguments and working folder.

#include "launcher/launch_rom.h"
#include "launcher_test_support.h"

#include <gtest/gtest.h>

namespace vantro {
namespace {

// One row of the table: a label for the failure trace, the three settings fields passed to
// ComposeLaunch, the ROM path, and the program, argument list and working folder expected back.
struct ComposeCase {
    const char* what;
    QString EmuExe;
    QString EmuParams;
    int RomFilenamePos;
    QString romPath;
    LaunchCommand expected;
};

// The rows pin the rules. Positions 0 and 1 put the ROM before or after the split parameters. Any
// other position drops every argument, the parameters included. The working folder is the program
// path up to and including its last slash, or empty when the path has no slash.
TEST(ComposeLaunch, PlacesTheRomAndSplitsTheParameters) {
    const QString exe = QStringLiteral("/Games/Emu Dir/NesEmu");
    const QString folder = QStringLiteral("/Games/Emu Dir/");
    const QString rom = QStringLiteral("/Home/Me/My Roms/Super Game (U).NES");
    const QString oddRom = QStringLiteral("/r/It's \"Big\" $(touch x); *\n.nes");
    const QString params = QStringLiteral(" -F 2 ");
    const QStringList words = {QStringLiteral("-F"), QStringLiteral("2")};

    // For example, "/Games/Emu Dir/NesEmu" gives the folder "/Games/Emu Dir/", "/Emu" gives "/"
    // because the slash is kept, and "FceuX" gives an empty folder.
    const std::vector<ComposeCase> cases = {
        {"position 0: ROM first", exe, params, 0, rom, {exe, QStringList{rom} + words, folder}},
        {"position 1: ROM last", exe, params, 1, rom, {exe, words + QStringList{rom}, folder}},
        {"position 2: no arguments at all", exe, params, 2, rom, {exe, {}, folder}},
        {"position -1: no arguments at all", exe, params, -1, rom, {exe, {}, folder}},
        {"empty parameters add no argument", exe, QString(), 1, rom, {exe, {rom}, folder}},
        {"all-space parameters add no argument",
         exe,
         QStringLiteral("   "),
         0,
         rom,
         {exe, {rom}, folder}},
        {"position 2, no parameters: no argument", exe, QString(), 2, rom, {exe, {}, folder}},
        {"double quotes group, single quotes do not, nothing expanded",
         exe,
         QStringLiteral(R"(-Cfg "Save Dir/A B" 'X Y' $HOME)"),
         1,
         rom,
         {exe,
          {QStringLiteral("-Cfg"), QStringLiteral("Save Dir/A B"), QStringLiteral("'X"),
           QStringLiteral("Y'"), QStringLiteral("$HOME"), rom},
          folder}},
        {"parameters pass as typed: capitals in paths, options and quoted words stay",
         exe,
         QStringLiteral(R"( --LoadLua /Home/Me/Lua/MyDir/Script.LUA "Two Words" -Fullscreen )"),
         0,
         rom,
         {exe,
          {rom, QStringLiteral("--LoadLua"), QStringLiteral("/Home/Me/Lua/MyDir/Script.LUA"),
           QStringLiteral("Two Words"), QStringLiteral("-Fullscreen")},
          folder}},
        {"capitals beyond ASCII stay too",
         exe,
         QStringLiteral("-Title \"\u00C4rger \u0130stanbul \u03A9\""),
         1,
         rom,
         {exe,
          {QStringLiteral("-Title"), QStringLiteral("\u00C4rger \u0130stanbul \u03A9"), rom},
          folder}},
        {"ROM path with quotes, $, ;, * and a newline stays one argument",
         exe,
         params,
         0,
         oddRom,
         {exe, QStringList{oddRom} + words, folder}},
        {"program without a folder: bare name, current folder",
         QStringLiteral("FceuX"),
         params,
         0,
         rom,
         {QStringLiteral("FceuX"), QStringList{rom} + words, QString()}},
        {"program in the root folder",
         QStringLiteral("/Emu"),
         QString(),
         0,
         rom,
         {QStringLiteral("/Emu"), {rom}, QStringLiteral("/")}},
    };
    // SCOPED_TRACE adds the row's label to every failure in this round, so a failing row is named.
    // The three fields are compared separately so each mismatch shows on its own.
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LaunchCommand actual =
            ComposeLaunch(c.EmuExe, c.EmuParams, c.RomFilenamePos, c.romPath);
        EXPECT_EQ(actual.program, c.expected.program);
        EXPECT_EQ(actual.arguments, c.expected.arguments);
        EXPECT_EQ(actual.workingFolder, c.expected.workingFolder);
    }
}

// These are the positions the composition table treats as passing the ROM; 2 and -1 were the rows
// whose argument list came back empty.
TEST(RomIsPassed, OnlyPositionsZeroAndOne) {
    EXPECT_TRUE(RomIsPassed(0));
    EXPECT_TRUE(RomIsPassed(1));
    EXPECT_FALSE(RomIsPassed(2));
    EXPECT_FALSE(RomIsPassed(-1));
}

} // namespace
} // namespace vantro
