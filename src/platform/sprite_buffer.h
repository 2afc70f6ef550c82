#pragma once

#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"

namespace korv {

// A captured screen rectangle of colour indices, put back with exclusive-or. The storage is
// reserved once for `capacity` pixels, so captures during a battle never allocate.
class SpriteBuffer {
  public:
    // A capacity of 0 makes a buffer that grows as captures need (for tools and tests).
    explicit SpriteBuffer(int capacityPixels = 0) : fixedCapacity_(capacityPixels > 0) {
        pixels_.reserve(capacityPixels > 0 ? capacityPixels : 0);
    }

    // Captures the inclusive rectangle (x1,y1)-(x2,y2), which must lie on the screen and fit
    // a fixed capacity (a FatalError otherwise: it is a programming fault, not a player's).
    void capture(const Framebuffer& fb, int x1, int y1, int x2, int y2);
    // Exclusive-or put with the top-left at (x, y). The parts past any edge are clipped:
    // the put never fails and never writes outside the screen; a second put restores it.
    void putXor(Framebuffer& fb, int x, int y) const;

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t capacity() const { return pixels_.capacity(); }
    std::uint8_t at(int x, int y) const { return pixels_[y * width_ + x]; }

  private:
    int width_ = 0;
    int height_ = 0;
    bool fixedCapacity_ = false;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace korv
