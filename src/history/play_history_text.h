#pragma once

#include "history/play_history.h"

#include <QString>

#include <optional>

namespace vantro {

/// The tooltip's line about a game's play: "Played 12 times, 3 h 20 min, last on 13 Dec 2026",
/// or "Never played". The line is English, so its date is too, whatever the user's locale. A
/// game played only in starts that added no time leaves the time out.
QString PlayHistoryText(const std::optional<PlayRecord>& record);

/// A play time as the tooltip shows it: "3 h 20 min", "20 min", "under 1 min".
QString PlayTimeText(qint64 seconds);

} // namespace vantro
