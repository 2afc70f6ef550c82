#include "platform/sprite_buffer.h"

#include <algorithm>
#include <string>

#include "platform/fatal_error.h"

namespace korv {
namespace {

// The sprite's own storage never overlaps the screen, which lets the compiler use wide
// registers: the largest ship is put twice per move, every frame.
void xorRow(std::uint8_t* __restrict dst, const std::uint8_t* __restrict src, int n) {
    for (int i = 0; i < n; ++i) dst[i] ^= src[i];
}

}  // namespace

void SpriteBuffer::capture(const Framebuffer& fb, int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (!Framebuffer::onScreen(x1, y1) || !Framebuffer::onScreen(x2, y2))
        throw FatalError("sprite capture of (" + std::to_string(x1) + "," + std::to_string(y1) +
                         ")-(" + std::to_string(x2) + "," + std::to_string(y2) +
                         ") does not lie on the screen");
    const int w = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    const std::size_t need = static_cast<std::size_t>(w) * h;
    // A buffer made with a capacity keeps to it, so a battle never allocates; one made
    // without (tools, tests) grows as needed.
    if (fixedCapacity_ && need > pixels_.capacity())
        throw FatalError("sprite capture of " + std::to_string(w) + "x" + std::to_string(h) +
                         " pixels exceeds the buffer's " + std::to_string(pixels_.capacity()));
    pixels_.resize(need);
    for (int row = 0; row < h; ++row)
        std::copy_n(&fb.pixels[(y1 + row) * kScreenWidth + x1], w, &pixels_[row * w]);
    width_ = w;
    height_ = h;
}

void SpriteBuffer::putXor(Framebuffer& fb, int x, int y) const {
    // The part of the sprite that lands on the screen; the rest is simply not drawn.
    const int left = std::max(0, -x);
    const int top = std::max(0, -y);
    const int right = std::min(width_, kScreenWidth - x);     // exclusive
    const int bottom = std::min(height_, kScreenHeight - y);  // exclusive
    if (left >= right || top >= bottom) return fb.countChange(PixelRect{});
    const PixelRect drawn{x + left, y + top, x + right - 1, y + bottom - 1};
    if (width_ == 1) {
        // The beams: one pixel a row, where the row loop's set-up would cost more than the work.
        const std::uint8_t* src = pixels_.data();
        std::uint8_t* dst = fb.pixels.data() + x;
        for (int row = top; row < bottom; ++row) dst[(y + row) * kScreenWidth] ^= src[row];
        return fb.countChange(drawn);
    }
    for (int row = top; row < bottom; ++row) {
        const std::uint8_t* src = pixels_.data() + static_cast<std::size_t>(row) * width_ + left;
        std::uint8_t* dst =
            fb.pixels.data() + static_cast<std::size_t>(y + row) * kScreenWidth + (x + left);
        xorRow(dst, src, right - left);
    }
    fb.countChange(drawn);
}

}  // namespace korv
