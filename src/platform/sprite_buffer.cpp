#include "platform/sprite_buffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "platform/fatal_error.h"

// Where the loader can choose between builds of a function (x86-64 ELF), the block loop is
// built twice: for the 16-byte registers every x86-64 has and for AVX2's 32-byte ones, which
// take two blocks at once; the processor's own is picked at start-up. Elsewhere (the page's
// wasm SIMD, other processors) it is built once for the target.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define KORV_BUILT_FOR_WIDER_REGISTERS __attribute__((target_clones("avx2", "default")))
#else
#define KORV_BUILT_FOR_WIDER_REGISTERS
#endif

namespace korv {
namespace {

template <typename Word>
void xorWord(std::uint8_t* __restrict dst, const std::uint8_t* __restrict src) {
    Word d, v;
    std::memcpy(&d, dst, sizeof d);
    std::memcpy(&v, src, sizeof v);
    d ^= v;
    std::memcpy(dst, &d, sizeof d);
}

// 16 bytes, which the compiler turns into one vector operation wherever the target has them
// (SSE2 on every x86-64, wasm's SIMD).
inline void xorBlock(std::uint8_t* __restrict dst, const std::uint8_t* __restrict src) {
    xorWord<std::uint64_t>(dst, src);
    xorWord<std::uint64_t>(dst + 8, src + 8);
}

// Part of a row of a sprite onto the screen, where a put is clipped: 16 bytes at a time and
// the rest of the width in at most four steps of 8, 4, 2 and 1; every row of a put is as
// wide, so those steps cost no mispredicted branch. The sprite's own storage never overlaps
// the screen.
inline void xorRow(std::uint8_t* __restrict dst, const std::uint8_t* __restrict src, int n) {
    int i = 0;
    for (; i + 16 <= n; i += 16) xorBlock(dst + i, src + i);
    if (n & 8) {
        xorWord<std::uint64_t>(dst + i, src + i);
        i += 8;
    }
    if (n & 4) {
        xorWord<std::uint32_t>(dst + i, src + i);
        i += 4;
    }
    if (n & 2) {
        xorWord<std::uint16_t>(dst + i, src + i);
        i += 2;
    }
    if (n & 1) dst[i] ^= src[i];
}

// A sprite one pixel wide (the beams) onto the screen: a byte a row, each on a row of its
// own. Eight rows are read from the sprite at once; as a plain loop over the rows the
// compiler gathered and scattered the bytes through vector registers, which cost more than
// the rows themselves.
void xorColumn(std::uint8_t* __restrict dst, const std::uint8_t* __restrict src, int rows) {
    int row = 0;
    for (; row + 8 <= rows; row += 8, dst += 8 * kScreenWidth) {
        std::uint64_t eight;
        std::memcpy(&eight, src + row, sizeof eight);
        for (int k = 0; k < 8; ++k) {
            const int shift = std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k;
            dst[k * kScreenWidth] ^= static_cast<std::uint8_t>(eight >> shift);
        }
    }
    for (; row < rows; ++row, dst += kScreenWidth) *dst ^= src[row];
}

// Rows of `blocks` 16-byte blocks, one sprite row after the other. The usual widths get a
// loop of their own, unrolled, with no count of blocks kept in the row.
template <int Blocks>
void xorRowsOf(std::uint8_t* dst, const std::uint8_t* src, int rows) {
    for (int row = 0; row < rows; ++row, dst += kScreenWidth, src += Blocks * 16)
        for (int b = 0; b < Blocks; ++b) xorBlock(dst + 16 * b, src + 16 * b);
}

KORV_BUILT_FOR_WIDER_REGISTERS
void xorBlockRows(std::uint8_t* dst, const std::uint8_t* src, int blocks, int rows) {
    switch (blocks) {
        case 1:
            return xorRowsOf<1>(dst, src, rows);
        case 2:
            return xorRowsOf<2>(dst, src, rows);
        case 3:
            return xorRowsOf<3>(dst, src, rows);
        case 4:
            return xorRowsOf<4>(dst, src, rows);
        case 5:
            return xorRowsOf<5>(dst, src, rows);
        case 6:
            return xorRowsOf<6>(dst, src, rows);
        default:
            for (int row = 0; row < rows; ++row, dst += kScreenWidth, src += blocks * 16)
                for (int b = 0; b < blocks; ++b) xorBlock(dst + 16 * b, src + 16 * b);
    }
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
    if (capacity_ > 0 && need > capacity_)
        throw FatalError("sprite capture of " + std::to_string(w) + "x" + std::to_string(h) +
                         " pixels exceeds the buffer's " + std::to_string(capacity_));
    const int stride = strideFor(w);
    pixels_.resize(static_cast<std::size_t>(stride) * h);
    for (int row = 0; row < h; ++row) {
        std::uint8_t* to = &pixels_[static_cast<std::size_t>(row) * stride];
        std::fill(std::copy_n(&fb.pixels[(y1 + row) * kScreenWidth + x1], w, to), to + stride, 0);
    }
    width_ = w;
    height_ = h;
    stride_ = stride;
    stepShift_ = 0;
}

void SpriteBuffer::putXor(Framebuffer& fb, int x, int y) const {
    putPicture({pixels_.data(), width_, height_, stride_}, fb, x, y);
}

void SpriteBuffer::moveXor(Framebuffer& fb, int fromX, int fromY, int toX, int toY) const {
    const int shift = toX > fromX ? toX - fromX : fromX - toX;
    if (fromY != toY || shift == 0 || shift > kMostStep || width_ < 2) {
        putXor(fb, fromX, fromY);
        putXor(fb, toX, toY);
        return;
    }
    if (stepShift_ != shift) makeStep(shift);
    putPicture({step_.data(), width_ + shift, height_, strideFor(width_ + shift)}, fb,
               std::min(fromX, toX), fromY);
}

void SpriteBuffer::makeStep(int shift) const {
    // The left picture's pixel and the right one's, where each has one: xor's order does not
    // matter, so a step left and a step right of the same length make the same picture.
    const int w = width_ + shift;
    const int stride = strideFor(w);
    step_.assign(static_cast<std::size_t>(stride) * height_, 0);
    for (int row = 0; row < height_; ++row) {
        const std::uint8_t* from = &pixels_[static_cast<std::size_t>(row) * stride_];
        std::uint8_t* to = &step_[static_cast<std::size_t>(row) * stride];
        for (int c = 0; c < width_; ++c) to[c] = from[c];
        for (int c = 0; c < width_; ++c) to[c + shift] ^= from[c];
    }
    stepShift_ = shift;
}

void SpriteBuffer::putPicture(const Picture& p, Framebuffer& fb, int x, int y) {
    // The part of the picture that lands on the screen; the rest is simply not drawn.
    const int left = std::max(0, -x);
    const int top = std::max(0, -y);
    const int right = std::min(p.width, kScreenWidth - x);     // exclusive
    const int bottom = std::min(p.height, kScreenHeight - y);  // exclusive
    if (left >= right || top >= bottom) return fb.countChange(PixelRect{});
    const PixelRect drawn{x + left, y + top, x + right - 1, y + bottom - 1};
    const std::uint8_t* src = p.pixels + static_cast<std::size_t>(top) * p.stride + left;
    std::uint8_t* dst =
        fb.pixels.data() + static_cast<std::size_t>(y + top) * kScreenWidth + (x + left);
    const int rows = bottom - top;
    if (p.width == 1) {
        xorColumn(dst, src, rows);
        return fb.countChange(drawn);
    }
    // Whole rows, whose padding may reach past the screen's right edge into the start of the
    // next row (left as it was) but not past the last pixel.
    const bool whole = left == 0 && top == 0 && right == p.width && bottom == p.height;
    const std::size_t end =
        static_cast<std::size_t>(y + p.height - 1) * kScreenWidth + x + p.stride;
    if (whole && end <= fb.pixels.size()) {
        xorBlockRows(dst, src, p.stride / kBlock, rows);
    } else {
        for (int row = 0; row < rows; ++row, dst += kScreenWidth, src += p.stride)
            xorRow(dst, src, right - left);
    }
    fb.countChange(drawn);
}

}  // namespace korv
