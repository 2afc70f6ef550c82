#pragma once

// The campaign's screens, each returning the screen that follows it, and its dialogs.

#include "game.h"
#include "screen.h"

namespace korv {

Screen enterHq(Game& game);
Screen showHq(Game& game);
Screen enterShop(Game& game);
Screen winBattle(Game& game);
Screen loseBattle(Game& game);
Screen showGameOver(Game& game);
// The load dialog over the title screen: true when a slot was loaded (the HQ follows),
// false when it was left with Escape (the menu goes on).
bool loadFromSlot(Game& game);

}  // namespace korv
