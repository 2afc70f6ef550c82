#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

// One key of a script: the set 1 scan code it latches and what a press types
// ("" for none, one CP866 character, or NUL + scan code for an extended key).
struct KeyStroke {
    std::uint8_t scanCode = 0;
    std::string typed;
    bool operator==(const KeyStroke&) const = default;
};

// A key by its script name: a word such as Enter, Escape, Space, Backspace, Tab, Up, Down,
// Left, Right, Ctrl, Alt, Shift, Home, End, PgUp, PgDn, Insert, Delete, F1-F10 (any letter
// case), or one UTF-8 character. A Latin character latches the scan code of its key on a US
// layout, a Cyrillic one that of its key on a Russian layout (з is on the P key, 25).
std::optional<KeyStroke> keyByName(std::string_view name);

}  // namespace korv
