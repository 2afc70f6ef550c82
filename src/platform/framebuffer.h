#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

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
        if (all_) return;
        x1 = std::max(x1, 0);
        y1 = std::max(y1, 0);
        x2 = std::min(x2, kScreenWidth - 1);
        y2 = std::min(y2, kScreenHeight - 1);
        if (x1 > x2 || y1 > y2) return;
        const int c1 = x1 / kTileSize, c2 = x2 / kTileSize;
        for (int r = y1 / kTileSize; r <= y2 / kTileSize; ++r)
            std::memset(&tiles_[r * kColumns + c1], 1, static_cast<std::size_t>(c2 - c1 + 1));
        any_ = true;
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
    std::array<std::uint8_t, kColumns * kRows> tiles_{};
    bool all_ = true;  // nothing has been shown yet
    bool any_ = false;
};

struct Framebuffer;

// Lets a window show what the game draws while it does not poll, as start-up's loading
// screen does: a clock of the window's own sets `due` at the display's pace, and the next
// drawing call that sees it hands the finished drawing over. One relaxed load per drawing
// call keeps drawing as fast as before.
class DrawWatch {
  public:
    std::atomic<bool> due{false};
    virtual void drawnWhileDue(const Framebuffer& fb) = 0;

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
        if (watch && watch->due.load(std::memory_order_relaxed)) watch->drawnWhileDue(*this);
    }
};

// Entries 0-15 as set mode loads them: the standard 16 colours at levels 0, 21, 42, 63.
std::array<PaletteEntry, 16> standardColours();

}  // namespace korv
