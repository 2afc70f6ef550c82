#pragma once

#include "state/game.h"

namespace korv {

// The end of every battle frame: with slowdown on, waits for the next 18.2 Hz timer step;
// a frame that already took longer does not wait. With slowdown off returns at once.
void waitFrame(Game& game);

}  // namespace korv
