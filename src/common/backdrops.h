#pragma once

#include "state/game.h"

namespace korv {

// White stars over the whole screen: starCount + 1 of them, in x 0-638, y 0-477.
void drawStarField(Game& game);
// A smaller star field inside a double frame with a framed band at the bottom, and the HQ's
// divider line when dividerFlag is 1. The page every text screen is printed on.
void drawFramedScreen(Game& game);

}  // namespace korv
