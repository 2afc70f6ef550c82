#pragma once

#include <array>
#include <cstdint>

namespace korv {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// The 8x16 glyphs of all 256 CP866 codes; row bytes with the leftmost pixel in bit 7.
extern const std::array<std::array<std::uint8_t, kGlyphHeight>, 256> kFont8x16;

}  // namespace korv
