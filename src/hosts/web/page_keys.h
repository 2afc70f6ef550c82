#pragma once

#include <string_view>

#include "hosts/shared/key_map.h"

namespace korv {

// What one KeyboardEvent means to the game: the key's place through the shared key map, and
// the character its text types, as the window's key events and text input give them.
struct PageKey {
    PcKey key;             // scanCode 0: a key the game's keyboard lacks
    int text = -1;         // the CP866 character the event's text types, or -1
    bool forGame = false;  // the game uses it, so the browser must not act on it too
    // Alt+Enter: the page toggles fullscreen, as the window does; neither the game nor the
    // browser gets the key.
    bool fullscreen = false;
};

// `code` and `keyText` are the event's code and key; `shift` only tells the browser's own
// combinations apart. Plain C++, so that the native tests check it.
PageKey pageKeyOf(std::string_view code, std::string_view keyText, const KeyModifiers& modifiers,
                  bool shift, bool down);

}  // namespace korv
