#pragma once

#include <string_view>

#include "state/game.h"

namespace korv {

// Prints the lines of the td.dat block `key` (CP866), one per row from column 4, starting
// on the row after game.textRow; game.textRow ends on the row of the last line printed.
// The file is searched from its start on every call. A missing file, key or end line ends the
// program with a message naming them.
void printTextBlock(Game& game, std::string_view key);
// "ENTER!" at row 29, column 36 in the current colour, then keys are read until Enter.
void enterPause(Game& game);
// Reads keys without waiting until one is Enter; every other key is dropped.
void waitForEnter(Game& game);

}  // namespace korv
