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

struct Framebuffer;

// An inclusive rectangle of pixels; x1 > x2 or y1 > y2 is empty.
struct PixelRect {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    bool meets(const PixelRect& o) const {
        return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2;
    }
    bool operator==(const PixelRect&) const = default;
};

// Pixels that someone keeps a memo of (the text grid, of what each text of its last block
// left there), area by area, and which of them a change may have reached since: a change
// that says where it drew marks the areas it meets, one that does not marks them all.
// `keeper` and `stamp` say whose memo, and which of its records, the areas are.
struct GuardedAreas {
    static constexpr int kMostAreas = 16;
    PixelRect bounds;
    std::array<PixelRect, kMostAreas> areas{};
    int count = 0;
    std::uint32_t touched = 0;
    const void* keeper = nullptr;
    std::uint64_t stamp = 0;
};

// Lets a window show what the game draws while it does not poll, as start-up's loading
// screen does: every drawing call but single pixels and sprite puts (see countChange), once
// its pixels are in place, tells the watch, which presents when the display is due and the
// game has not polled for a while.
class DrawWatch {
  public:
    virtual void drawn(const Framebuffer& fb) = 0;

  protected:
    ~DrawWatch() = default;
};

// The indexed 640x480 picture with its 256-entry colour table. Drawing goes through the
// primitives of drawing.h; backends read `pixels` and `palette` to show or save it.
struct Framebuffer {
    std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels{};
    std::array<PaletteEntry, 256> palette{};
    // Bumped by every change of pixels or palette, so a backend knows when to present and
    // the services can tell a busy loop from one that only polls.
    std::uint64_t generation = 0;
    DrawWatch* watch = nullptr;
    GuardedAreas guarded;

    std::uint8_t at(int x, int y) const { return pixels[y * kScreenWidth + x]; }
    std::uint8_t& at(int x, int y) { return pixels[y * kScreenWidth + x]; }
    static bool onScreen(int x, int y) {
        return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
    }

    // Every change of pixels or palette ends with one of these, once the pixels are in
    // place; where the change is, the window finds out when it presents.
    void changed() {
        countChange();
        if (watch) [[unlikely]]
            askWatch();
    }
    // A change that drew nowhere outside `drawn`.
    void changed(const PixelRect& drawn) {
        countChange(drawn);
        if (watch) [[unlikely]]
            askWatch();
    }
    // For single pixels and sprite puts, which the game's own loops call hundreds of times a
    // frame: a possible call to the watch there would make those loops keep their state in
    // memory instead of registers (the 751-star field took four times as long). They always
    // come from screens that poll, or next to a text or box that tells the watch.
    void countChange() {
        ++generation;
        guarded.touched = ~std::uint32_t{0};
    }
    void countChange(const PixelRect& drawn) {
        ++generation;
        if (drawn.meets(guarded.bounds)) [[unlikely]]
            touchGuarded(drawn);
    }
    // Out of line, so that drawing loops keep their registers (a call in them would not).
    void askWatch() const;
    void touchGuarded(const PixelRect& drawn);
};

// Entries 0-15 as set mode loads them: the standard 16 colours at levels 0, 21, 42, 63.
std::array<PaletteEntry, 16> standardColours();

}  // namespace korv
