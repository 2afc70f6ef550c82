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

// The parts of the picture changed since a window last showed it, in tiles of 16x16 pixels.
// Most of a battle frame's pixels stay as they were: only the tiles its ships and shots
// touched need converting, scaling and handing to the host.
class DirtyTiles {
  public:
    static constexpr int kTileSize = 16;
    static constexpr int kColumns = kScreenWidth / kTileSize;
    static constexpr int kRows = kScreenHeight / kTileSize;

    // Inclusive pixel corners, left-top first; the part off the screen is dropped.
    void mark(int x1, int y1, int x2, int y2) {
        if (!all_) markTiles(x1, y1, x2, y2);
    }
    void markAll() { all_ = true; }
    bool all() const { return all_; }
    bool any() const { return all_ || any_; }
    bool tile(int column, int row) const { return all_ || tiles_[row * kColumns + column] != 0; }
    void clear() {
        if (any_) tiles_.fill(0);
        all_ = any_ = false;
    }

  private:
    void markTiles(int x1, int y1, int x2, int y2);

    std::array<std::uint8_t, kColumns * kRows> tiles_{};
    bool all_ = true;  // nothing has been shown yet
    bool any_ = false;
};

struct Framebuffer;

// Lets a window show what the game draws while it does not poll, as start-up's loading
// screen does: every drawing call, once its pixels are in place, tells the watch, which
// presents when the display is due and the game has not polled for a while.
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
    // Where the pixels changed since the window took them; the window's bookkeeping, not
    // part of the picture, so a window that only reads the picture may clear it.
    mutable DirtyTiles dirty;
    DrawWatch* watch = nullptr;

    std::uint8_t at(int x, int y) const { return pixels[y * kScreenWidth + x]; }
    std::uint8_t& at(int x, int y) { return pixels[y * kScreenWidth + x]; }
    static bool onScreen(int x, int y) {
        return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
    }

    // Every drawing call ends with one of these, once its pixels are in place.
    void changed(int x1, int y1, int x2, int y2) {
        dirty.mark(x1, y1, x2, y2);
        drawn();
    }
    void changedAll() {
        dirty.markAll();
        drawn();
    }
    // A change whose pixels are already marked dirty (or that has none).
    void drawn() {
        ++generation;
        if (watch) [[unlikely]]
            askWatch();
    }
    // Out of line, so that drawing loops keep their registers (a call in them would not).
    void askWatch() const;
};

// Entries 0-15 as set mode loads them: the standard 16 colours at levels 0, 21, 42, 63.
std::array<PaletteEntry, 16> standardColours();

}  // namespace korv
