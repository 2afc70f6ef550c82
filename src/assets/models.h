#pragma once

#include <cstdint>

#include "state/game.h"

namespace korv {

// The loading screen's texts, picture frame and progress bar outline.
void drawLoadingScreen(Game& game);
// Loads the nine ship pictures into their sprite buffers with the progress display, then
// the two beam sprites. A picture that cannot be loaded prints its message on the screen
// and ends the program (a FatalError naming the file).
void loadModels(Game& game);

// Draws the picture of slot `game.loadingSlot` at its place; the loader's result code.
std::int16_t loadModel(Game& game);
// Cuts the slot's picture(s) into their buffers, wiping them off the screen, advances the
// progress bar and counter, and moves `loadingSlot` on.
void captureModel(Game& game);

}  // namespace korv
