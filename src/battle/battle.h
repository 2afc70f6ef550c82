#pragma once

// The battle engine's entries for the rest of the game.

#include "state/game.h"
#include "state/screen.h"

namespace korv {

// Sets up and runs the mission loop of battle `game.pilot.battleNumber` (1-5) until a hull is
// gone (Screen::LoseBattle / Screen::WinBattle) or Escape is pressed (Screen::MainMenu).
Screen runBattle(Game& game);
// Clears the flight state between battles; with battleNumber 0 also disarms the ship.
void resetBattle(Game& game);
// The panel frame and both ships; once at the start of each battle and of the duel.
void drawBattleScreen(Game& game);

}  // namespace korv
