#pragma once

// The duel's screens, each returning the screen that follows it.

#include "state/game.h"
#include "state/screen.h"

namespace korv {

Screen setUpDuel(Game& game);
Screen runDuel(Game& game);
Screen showDuelResult(Game& game);

}  // namespace korv
