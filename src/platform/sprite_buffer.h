#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"

namespace korv {

// A captured screen rectangle of colour indices, put back with exclusive-or. The storage is
// reserved once for `capacity` pixels, so captures during a battle never allocate.
class SpriteBuffer {
  public:
    // A capacity of 0 makes a buffer that grows as captures need (for tools and tests).
    explicit SpriteBuffer(int capacityPixels = 0)
        : capacity_(capacityPixels > 0 ? static_cast<std::size_t>(capacityPixels) : 0) {
        pixels_.reserve(storageFor(capacity_));
    }

    // Captures the inclusive rectangle (x1,y1)-(x2,y2), which must lie on the screen and fit
    // a fixed capacity (a FatalError otherwise: it is a programming fault, not a player's).
    void capture(const Framebuffer& fb, int x1, int y1, int x2, int y2);
    // Exclusive-or put with the top-left at (x, y). The parts past any edge are clipped:
    // the put never fails and never writes outside the screen; a second put restores it.
    void putXor(Framebuffer& fb, int x, int y) const;

    int width() const { return width_; }
    int height() const { return height_; }
    // The pixels a capture may hold; 0 for a buffer that grows.
    std::size_t capacity() const { return capacity_; }
    std::uint8_t at(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * stride_ + x];
    }

  private:
    // Each row is stored padded with zeros to a whole number of 16-byte blocks (a one-pixel
    // column is not), so that a put that fits the screen xors whole blocks: a zero leaves
    // the pixel under it as it was.
    static constexpr int kBlock = 16;
    static int strideFor(int width) {
        return width == 1 ? 1 : (width + kBlock - 1) / kBlock * kBlock;
    }
    // The bytes any capture of up to `pixels` pixels takes, padding included: a row gains
    // at most 15 bytes, and there are no more rows than pixels or screen rows.
    static std::size_t storageFor(std::size_t pixels) {
        return pixels + (kBlock - 1) * std::min<std::size_t>(pixels, kScreenHeight);
    }

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::size_t capacity_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace korv
