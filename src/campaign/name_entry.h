#pragma once

#include "state/game.h"

namespace korv {

// The longest name the high-score table takes.
inline constexpr std::size_t kLongestPlayerName = 9;

// Asks for the player's name at the text cursor into game.playerName, and again on the next
// line for as long as the answer is too long. An empty name is taken.
void enterPlayerName(Game& game);

}  // namespace korv
