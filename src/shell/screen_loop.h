#pragma once

#include "game.h"
#include "screen.h"

namespace korv {

// Runs one screen and returns the screen that follows it.
Screen runScreen(Screen screen, Game& game);
// Runs screens from start-up until one returns Screen::Exit. Any number of campaigns, battles
// and rematches follow one another without anything piling up.
void runGame(Game& game);
// For a screen whose issue has not been built yet: a one-line note on stdout, then Exit.
Screen screenNotBuilt(Screen screen);

}  // namespace korv
