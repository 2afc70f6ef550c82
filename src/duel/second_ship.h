#pragma once

// The duel's second (top) ship: flown with the mouse, firing the enemy's weapons and a
// fragmentation shell of its own.

#include <cstdint>

#include "state/game.h"

namespace korv {

// The mouse driver's register block, as the driver call takes and returns it: function 0 in
// ax resets the driver; function 3 returns the buttons in bx (bit 0 left, bit 1 right) and the
// pointer's x in cx and y in dx.
void queryMouse(Game& game, std::int16_t& ax, std::int16_t& bx, std::int16_t& cx, std::int16_t& dx);
// The second player's share of a duel frame: motion from the mouse, firing with the left
// button, the next weapon with the right.
void secondShipStep(Game& game);
// Puts a new fragmentation shell, with a fresh speckle pattern, under the second ship.
void launchDuelFrag(Game& game);

}  // namespace korv
