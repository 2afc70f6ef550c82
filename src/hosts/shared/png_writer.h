#pragma once

#include <filesystem>

#include "platform/framebuffer.h"

namespace korv {

// Saves the indexed picture through its palette as an 8-bit RGB PNG (6-bit levels widened to
// 8 bits, so level 63 is 255). Throws a FatalError naming the file when it cannot be written;
// a half-written file is removed.
void writePng(const Framebuffer& fb, const std::filesystem::path& path);
// False in a build without libpng (the browser's), where writePng only throws.
bool pngWriterBuilt();

// The 8-bit level of a 6-bit palette level: the top bits repeated into the low ones.
constexpr std::uint8_t widenLevel(std::uint8_t level6) {
    const unsigned v = level6 & 63u;
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

}  // namespace korv
