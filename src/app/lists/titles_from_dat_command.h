#pragma once

#include "host/host.h"

class QWidget;

namespace vantro {

class RomListPane;
struct ProgramState;

/// Options → Name Titles from DAT, in the title view: every title the user has not edited takes
/// the name of the game its ROM was verified as (see NameTitlesFromDat), and a box says how many
/// were named. While the ROMs are still being checked, a progress dialog over `parent` shows it
/// first; its Cancel names nothing.
void NameTitlesFromDatCommand(RomListPane& pane, ProgramState& state, host::Host& host,
                              QWidget& parent);

} // namespace vantro
