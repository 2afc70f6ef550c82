#pragma once

// The campaign's screens, each returning the screen that follows it, and its two dialogs.

#include "state/game.h"
#include "state/screen.h"

namespace korv {

// New-campaign values unless a slot was just loaded or a campaign is under way, then the HQ.
Screen enterHq(Game& game);
// The HQ screen and its key loop: missions with their briefings, the shop, the spread menu,
// the save dialog, Escape to the title menu.
Screen showHq(Game& game);
Screen runShop(Game& game);
Screen winBattle(Game& game);
Screen loseBattle(Game& game);
Screen showGameOver(Game& game);

// The save dialog over the HQ screen; the HQ's key loop goes on after it without a redraw.
void saveToSlot(Game& game);
// The load dialog over the title screen: true when a slot was loaded (the HQ follows),
// false when it was left with Escape (the menu goes on).
bool loadFromSlot(Game& game);

}  // namespace korv
