#pragma once

#include <array>
#include <cstdint>

namespace korv {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// A palette entry with 6-bit levels (0-63), as the display's colour table holds them.
struct PaletteEntry {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const PaletteEntry&) const = default;
};

// The indexed 640x480 picture with its 256-entry colour table. Drawing goes through the
// primitives of drawing.h; backends read `pixels` and `palette` to show or save it.
struct Framebuffer {
    std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels{};
    std::array<PaletteEntry, 256> palette{};
    // Bumped by every change of pixels or palette, so a backend knows when to present and
    // the services can tell a busy loop from one that only polls.
    std::uint64_t generation = 0;

    std::uint8_t at(int x, int y) const { return pixels[y * kScreenWidth + x]; }
    std::uint8_t& at(int x, int y) { return pixels[y * kScreenWidth + x]; }
    static bool onScreen(int x, int y) {
        return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
    }
};

// Entries 0-15 as set mode loads them: the standard 16 colours at levels 0, 21, 42, 63.
std::array<PaletteEntry, 16> standardColours();

}  // namespace korv
