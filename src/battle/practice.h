#pragma once

#include "state/game.h"

namespace korv {

// `korvalidy --battle N`: the new-campaign ship with every weapon mounted, battle N next.
void preparePracticeBattle(Game& game, int battle);

}  // namespace korv
