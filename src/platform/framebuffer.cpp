#include "platform/framebuffer.h"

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

void Framebuffer::askWatch() const {
    watch->drawn(*this);
}

std::array<PaletteEntry, 16> standardColours() {
    // The classic 16: eight dark colours at level 42 (brown with its green halved), then the
    // same eight brightened by 21.
    constexpr std::uint8_t o = 0, l = 21, m = 42, h = 63;
    return {{
        {o, o, o},  // black
        {o, o, m},  // blue
        {o, m, o},  // green
        {o, m, m},  // cyan
        {m, o, o},  // red
        {m, o, m},  // magenta
        {m, l, o},  // brown
        {m, m, m},  // light grey
        {l, l, l},  // dark grey
        {l, l, h},  // light blue
        {l, h, l},  // light green
        {l, h, h},  // light cyan
        {h, l, l},  // light red
        {h, l, h},  // light magenta
        {h, h, l},  // yellow
        {h, h, h},  // white
    }};
}

}  // namespace korv
