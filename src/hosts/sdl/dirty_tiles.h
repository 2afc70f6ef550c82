#pragma once

#include <array>
#include <cstdint>

#include "platform/framebuffer.h"

namespace korv {

// The parts of the picture that differ from the one a window last showed, in tiles of 16x16
// pixels. Most of a battle frame's pixels stay as they were: only the tiles its ships and
// shots touched need converting, scaling and handing to the host. The window finds them when
// it presents, by comparing the picture with its own copy of the last one shown, so drawing
// pays nothing for them: a present is at most one a display period, drawing calls are
// thousands a frame.
class DirtyTiles {
  public:
    static constexpr int kTileSize = 16;
    static constexpr int kColumns = kScreenWidth / kTileSize;
    static constexpr int kRows = kScreenHeight / kTileSize;
    using Pixels = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

    // Marks the tiles where `now` differs from the copy of the picture last taken, and takes
    // `now` as the copy. The first call marks everything: nothing has been shown yet.
    void take(const Pixels& now);
    // Everything must be shown again (a new surface, new colours, an exposed window).
    void markAll() { all_ = true; }
    // The tiles under a rectangle of picture pixels must be shown again: something drawn over
    // the picture (the session overlay) came, went or changed there. After take().
    void mark(int x, int y, int w, int h);
    bool all() const { return all_; }
    bool any() const { return all_ || any_; }
    bool tile(int column, int row) const { return all_ || tiles_[row * kColumns + column] != 0; }

  private:
    Pixels shown_{};
    std::array<std::uint8_t, kColumns * kRows> tiles_{};
    bool all_ = true;
    bool any_ = false;
    bool taken_ = false;  // whether `shown_` holds a picture yet
};

}  // namespace korv
