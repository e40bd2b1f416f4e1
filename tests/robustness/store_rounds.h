#pragma once

// What the store writer saves in each round, shared with the test that kills it: two complete
// sets of values, A in even rounds and B in odd ones. Every field but SaveToFile and every title
// differs between the sets, and the texts also name the round, so a store that mixes two saves
// shows it.

#include "settings/app_settings.h"
#include "titles/custom_captions.h"

#include <QString>

#include <memory>

namespace vantro::store_rounds {

/// The number of titles saved with the settings in each round.
inline constexpr int TitleCount = 500;

/// "A<round>" or "B<round>".
inline QString Tag(int round) {
    return (round % 2 == 0 ? QStringLiteral("A") : QStringLiteral("B")) + QString::number(round);
}

/// The settings saved in `round`. SaveToFile stays off: the configuration file is not the store.
inline AppSettings SettingsOf(int round) {
    const bool a = round % 2 == 0;
    const QString tag = Tag(round);
    AppSettings s;
    s.EmuExe = QStringLiteral("/emu/") + tag + QStringLiteral("/emu");
    s.EmuParams = QStringLiteral("-set ") + tag;
    s.RomFolder = QStringLiteral("/roms/") + tag + u'/';
    s.RomFilenamePos = a ? 0 : 1;
    s.SnapshotFolder = QStringLiteral("/snaps/") + tag + u'/';
    s.FilePattern = QStringLiteral("*.") + tag;
    s.StartupFolder = QStringLiteral("/start/") + tag + u'/';
    s.SaveToFile = false;
    s.ShowStatusBar = a;
    s.UseCustomListBox = !a;
    s.FormLeft = 100'000 + round;
    s.FormTop = 200'000 + round;
    s.FormWidth = 300'000 + round;
    s.FormHeight = 400'000 + round;
    return s;
}

/// The round named by a stored EmuParams value, or -1.
inline int RoundOfEmuParams(const QString& emuParams) {
    const QString prefix = QStringLiteral("-set ");
    if (!emuParams.startsWith(prefix) || emuParams.size() < prefix.size() + 2)
        return -1;
    bool ok = false;
    const int round = emuParams.mid(prefix.size() + 1).toInt(&ok);
    return ok && Tag(round) == emuParams.mid(prefix.size()) ? round : -1;
}

/// The title table saved in `round`: TitleCount files, each with a title naming the round.
inline std::unique_ptr<CustomCaptions> TitlesOf(int round) {
    auto captions = std::make_unique<CustomCaptions>();
    for (int i = 0; i < TitleCount; ++i) {
        (*captions)[i].FileName = QStringLiteral("Game %1 [!].nes").arg(i, 3, 10, QLatin1Char('0'));
        (*captions)[i].Caption = Tag(round) + QStringLiteral(" Title ") + QString::number(i);
    }
    return captions;
}

} // namespace vantro::store_rounds
