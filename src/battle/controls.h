#pragma once

#include "state/game.h"

namespace korv {

enum class ControlResult { Continue, Escape };

// The player's share of a frame: motion, weapon choice and firing from the keyboard, pause,
// and Escape, which abandons the battle (the caller goes to the main menu; nothing more of the
// frame runs).
ControlResult readControls(Game& game);

}  // namespace korv
