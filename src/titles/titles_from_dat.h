#pragma once

#include "host/host.h"
#include "titles/custom_captions.h"

#include <QString>

#include <functional>
#include <optional>

namespace vantro {

/// The game a ROM file was verified as, by its exact file name; nothing when it was not.
using GameOfRom = std::function<std::optional<QString>(const QString& fileName)>;

/// Gives each title that the user has not edited (its title is still its file name, stored or
/// not) the name of the game that `gameOf` gives for its file. A name that is already a title
/// (ignoring letter case) is numbered " (2)", " (3)", ... as equal titles are. Each new title is
/// written to the store as an edited one is, and the store is committed once; a store that
/// cannot be written gives one warning box and the titles still change. Titles the user edited
/// are never touched. Gives how many titles were named.
int NameTitlesFromDat(CustomCaptions& captions, const GameOfRom& gameOf, host::Host& host);

/// The box's text after NameTitlesFromDat.
QString TitlesNamedText(int count);

} // namespace vantro
