#pragma once

// The shell's screens, each returning the screen that follows it.

#include "state/game.h"
#include "state/screen.h"

namespace korv {

Screen startUp(Game& game);
Screen enterMainMenu(Game& game);
Screen playIntro(Game& game);
Screen showHighScores(Game& game);
Screen runSettings(Game& game);
Screen showHelp(Game& game);

}  // namespace korv
