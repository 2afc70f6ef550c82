#include "hosts/web/page_picture.h"

#include <algorithm>
#include <cstring>

#include "hosts/shared/png_writer.h"

namespace korv {

void PagePicture::convert(const Framebuffer& fb) {
    // Through the whole colour table, so that a picture's own entries show too; the levels
    // are widened as the window widens them.
    std::array<std::uint32_t, 256> colours;
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = fb.palette[i];
        colours[i] = std::uint32_t{widenLevel(e.red)} | std::uint32_t{widenLevel(e.green)} << 8 |
                     std::uint32_t{widenLevel(e.blue)} << 16 | 0xFF000000u;
    }
    const bool all = !made_ || fb.palette != palette_;
    made_ = true;
    palette_ = fb.palette;
    for (int y = 0; y < kScreenHeight; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * kScreenWidth;
        const std::uint8_t* row = fb.pixels.data() + start;
        const bool stale = y >= stale_.top && y < stale_.bottom;
        if (!all && !stale && std::memcmp(row, indexed_.data() + start, kScreenWidth) == 0)
            continue;
        std::memcpy(indexed_.data() + start, row, kScreenWidth);
        for (int x = 0; x < kScreenWidth; ++x) rgba_[start + x] = colours[row[x]];
        widen(y, y + 1);
    }
    stale_ = {};
}

void PagePicture::markStale(int top, int bottom) {
    if (top >= bottom) return;
    stale_ = stale_.empty() ? Rows{top, bottom}
                            : Rows{std::min(stale_.top, top), std::max(stale_.bottom, bottom)};
}

PagePicture::Rows PagePicture::takeRowsToPut() {
    const Rows rows = toPut_;
    toPut_ = {};
    return rows;
}

void PagePicture::widen(int top, int bottom) {
    toPut_ = toPut_.empty() ? Rows{top, bottom}
                            : Rows{std::min(toPut_.top, top), std::max(toPut_.bottom, bottom)};
}

}  // namespace korv
