#pragma once

#include "state/game.h"

namespace korv {

// setup.ini: the star count and the slowdown flag, one labelled line each.
inline constexpr const char* kSetupFileName = "setup.ini";

// Gives a missing or nearly empty setup.ini its two default lines, then reads both values
// into game.settings. A file of fewer than two lines ends the program (a FatalError naming
// setup.ini, from the read past its end).
void readSetupFile(Game& game);
// Replaces setup.ini with the two labelled lines of the current settings; a failed write
// leaves the old file as it was and ends the program with a FatalError naming setup.ini.
void writeSetupFile(Game& game);

}  // namespace korv
