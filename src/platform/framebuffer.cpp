#include "platform/framebuffer.h"

namespace korv {

void Framebuffer::touchGuarded(const PixelRect& drawn) {
    for (int i = 0; i < guarded.count; ++i)
        if (drawn.meets(guarded.areas[i])) guarded.touched |= std::uint32_t{1} << i;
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
