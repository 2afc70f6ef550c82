#pragma once

#include <SDL.h>

#include "hosts/shared/key_map.h"

namespace korv {

// Maps an SDL key press or release to the PC key through the shared key map: SDL's scan codes
// are the keyboard usage ids, its modifier bits become KeyModifiers.
PcKey pcKeyOf(const SDL_Keysym& key);

// Ctrl and Alt combinations type only what pcKeyOf gives; the host's text input for them is
// dropped (AltGr still types through text input).
bool textInputBlockedBy(Uint16 modifiers);

}  // namespace korv
