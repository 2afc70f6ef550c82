#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace korv {

// What one host key event means to the game's keyboard.
struct PcKey {
    std::uint8_t scanCode = 0;  // set 1 make code; 0: a key the game's keyboard lacks
    // What a press types by itself, apart from the host's text input: "" (the character
    // comes as text input, or the key types nothing), one character, or NUL + scan code.
    std::string typed;
};

// Maps an SDL key press or release to the PC key. Enter, Escape, Backspace and Tab type their
// control characters, arrows and the other extended keys NUL + their code; Ctrl with a letter
// types the letter's control code, since no text input comes for it.
PcKey pcKeyOf(const SDL_Keysym& key);

// Ctrl and Alt combinations type only what pcKeyOf gives; the host's text input for them is
// dropped (AltGr still types through text input).
bool textInputBlockedBy(Uint16 modifiers);

}  // namespace korv
