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
        step_.reserve(
            storageFor(capacity_ + kMostStep * std::min<std::size_t>(capacity_, kScreenHeight)));
    }

    // Captures the inclusive rectangle (x1,y1)-(x2,y2), which must lie on the screen and fit
    // a fixed capacity (a FatalError otherwise: it is a programming fault, not a player's).
    void capture(const Framebuffer& fb, int x1, int y1, int x2, int y2);
    // Exclusive-or put with the top-left at (x, y). The parts past any edge are clipped:
    // the put never fails and never writes outside the screen; a second put restores it.
    void putXor(Framebuffer& fb, int x, int y) const;
    // The same, pixel for pixel, as a put at (fromX, fromY) and another at (toX, toY): a
    // ship's step. A step along its row of at most kMostStep pixels is one put of a picture
    // of both puts together, made at the first step of that length and kept for the next.
    void moveXor(Framebuffer& fb, int fromX, int fromY, int toX, int toY) const;
    static constexpr int kMostStep = 16;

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

    struct Picture {
        const std::uint8_t* pixels;
        int width;
        int height;
        int stride;
    };
    static void putPicture(const Picture& p, Framebuffer& fb, int x, int y);
    void makeStep(int shift) const;

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::size_t capacity_ = 0;
    std::vector<std::uint8_t> pixels_;
    // The picture xored with itself `stepShift_` pixels to the right (0: none made yet), rows
    // padded as above; it follows from `pixels_` alone, so a copy may carry it along.
    mutable std::vector<std::uint8_t> step_;
    mutable int stepShift_ = 0;
};

}  // namespace korv
