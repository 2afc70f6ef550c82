#pragma once

#include "state/game.h"

namespace korv {

// The bottom band of the HQ and shop screens on text row 29: credits, free capacity and
// hull, each behind its icon, with three separators. Leaves text colour 15 current.
void drawStatusStrip(Game& game);

}  // namespace korv
