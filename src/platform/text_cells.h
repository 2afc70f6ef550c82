#pragma once

#include <array>

namespace korv {

inline constexpr int kTextRows = 30;
inline constexpr int kTextColumns = 80;

// The character last printed in each cell of the text grid, row by row.
using TextShadow = std::array<std::array<char, kTextColumns>, kTextRows>;

}  // namespace korv
