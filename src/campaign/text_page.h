#pragma once

#include <string_view>

#include "state/game.h"

namespace korv {

// A cleared framed page (with the HQ's divider when dividerFlag is 1) carrying the td.dat
// block `key` from text row 2.
void showTextPage(Game& game, std::string_view key);

}  // namespace korv
