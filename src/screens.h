#pragma once

// The screen loop. It sits above the subsystems: it is the one place that knows every screen,
// so the shell, the campaign, the battle and the duel need not know one another's screens.

#include "state/game.h"
#include "state/screen.h"

namespace korv {

// Runs one screen and returns the screen that follows it.
Screen runScreen(Screen screen, Game& game);
// Runs screens from start-up until one returns Screen::Exit. Any number of campaigns, battles
// and rematches follow one another without anything piling up.
void runGame(Game& game);

}  // namespace korv
