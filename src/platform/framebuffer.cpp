#include "platform/framebuffer.h"

#include <algorithm>
#include <cstring>

namespace korv {

void DirtyTiles::markTiles(int x1, int y1, int x2, int y2) {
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
