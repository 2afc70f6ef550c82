#pragma once

#include "game.h"

namespace korv {

// The loading screen's texts, picture frame and progress bar outline.
void drawLoadingScreen(Game& game);
// Loads the nine ship pictures into their sprite buffers with the progress display, then
// the two beam sprites. A picture that cannot be loaded prints its message on the screen
// and ends the program (a FatalError naming the file).
void loadModels(Game& game);

}  // namespace korv
