#pragma once

#include <cstdint>

#include "state/game.h"
#include "state/screen.h"

namespace korv {

// Where the menu cursor's top edge is for each entry (1-7); its left edge is at x 200.
inline constexpr int kMenuCursorX = 200;
inline constexpr std::int16_t menuCursorY(std::int16_t selection) {
    return static_cast<std::int16_t>(105 + 31 * (selection - 1));
}

// The farewell page, a two-second pause (a key cuts it short), then Screen::Exit.
Screen exitGame(Game& game);

}  // namespace korv
