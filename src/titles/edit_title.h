#pragma once

#include "host/host.h"
#include "titles/custom_captions.h"

#include <QString>

#include <optional>

namespace vantro {

/// The title editing command of the title view. `chosenTitle` is the text of the title list's
/// chosen item, or nothing when no item is chosen.
/// Asks for a new title in the input box; a trimmed answer that is empty, equal to the chosen
/// title, or already a title (ignoring letter case) changes nothing, the last one with a message.
/// An accepted title becomes the entry's Caption and is written to the store and committed at
/// once, so that a reload of the table keeps it; a store that cannot be written gives a warning
/// box and the title still changes. The ROM edited is the chosen title's ROM when the box opens;
/// after the box it is found again by its exact file name, so a table that followed the folder
/// meanwhile gives the title to that ROM, and a ROM that has left it changes nothing. Gives the
/// new title, which the window puts in place of the chosen title's text, or nothing when the
/// title did not change.
std::optional<QString> EditTitle(CustomCaptions& captions,
                                 const std::optional<QString>& chosenTitle, host::Host& host);

} // namespace vantro
