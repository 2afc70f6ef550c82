#pragma once

#include <SDL.h>

namespace korv {

// Gives the window the game's icon, the player's fighter as the install draws it. A window
// without it still works: a picture that cannot be read leaves the desktop's default.
void setWindowIcon(SDL_Window* window);

}  // namespace korv
