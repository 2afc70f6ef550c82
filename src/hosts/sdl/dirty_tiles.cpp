#include "hosts/sdl/dirty_tiles.h"

#include <algorithm>
#include <cstring>

namespace korv {

namespace {

// A tile's 16 pixels of one row, compared as two words: no call, no early exit to mispredict.
bool spanDiffers(const std::uint8_t* a, const std::uint8_t* b) {
    static_assert(DirtyTiles::kTileSize == 2 * sizeof(std::uint64_t));
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&a1, a + 8, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&b1, b + 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) != 0;
}

}  // namespace

void DirtyTiles::take(const Pixels& now) {
    if (any_) tiles_.fill(0);
    any_ = false;
    all_ = !taken_;
    taken_ = true;
    if (all_) {
        shown_ = now;
        return;
    }
    // Row by row: a whole row that stayed is one quick compare, and most rows stay. Only the
    // rows that changed are looked at span by span and copied.
    for (int y = 0; y < kScreenHeight; ++y) {
        const std::uint8_t* row = now.data() + y * kScreenWidth;
        std::uint8_t* shown = shown_.data() + y * kScreenWidth;
        if (std::memcmp(row, shown, kScreenWidth) == 0) continue;
        std::uint8_t* marks = &tiles_[(y / kTileSize) * kColumns];
        for (int c = 0; c < kColumns; ++c)
            marks[c] |= spanDiffers(row + c * kTileSize, shown + c * kTileSize);
        std::memcpy(shown, row, kScreenWidth);
        any_ = true;
    }
}

void DirtyTiles::mark(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    const int firstColumn = std::max(0, x / kTileSize);
    const int lastColumn = std::min(kColumns - 1, (x + w - 1) / kTileSize);
    const int firstRow = std::max(0, y / kTileSize);
    const int lastRow = std::min(kRows - 1, (y + h - 1) / kTileSize);
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column)
            tiles_[row * kColumns + column] = 1;
    any_ = true;
}

}  // namespace korv
