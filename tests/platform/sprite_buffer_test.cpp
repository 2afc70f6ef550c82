#include "platform/sprite_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/drawing.h"
#include "platform/fatal_error.h"

namespace korv {
namespace {

// A screen with a pattern everywhere, so a put that lands anywhere changes something.
Framebuffer patterned() {
    Framebuffer fb;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            fb.at(x, y) = static_cast<std::uint8_t>((x + y) % 16);
    return fb;
}

// Pixel values run from 1 to 15 and are never 0, because exclusive-or with 0 changes nothing and
// would hide a skipped pixel. The capacity is exactly w * h, and the corners are inclusive, hence
// the w - 1 and h - 1.
SpriteBuffer capturedSprite(int w, int h) {
    Framebuffer source;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source.at(x, y) = static_cast<std::uint8_t>(1 + (x * 3 + y) % 15);
    SpriteBuffer sprite(w * h);
    sprite.capture(source, 0, 0, w - 1, h - 1);
    return sprite;
}

TEST(SpriteBuffer, CaptureTakesTheInclusiveRectangle) {
    const Framebuffer fb = patterned();
    SpriteBuffer sprite(12 * 5);
    // Both corners belong to the rectangle: 31 - 20 + 1 = 12 columns and 34 - 30 + 1 = 5 rows,
    // which just fill the capacity of 60.
    sprite.capture(fb, 20, 30, 31, 34);
    EXPECT_EQ(sprite.width(), 12);
    EXPECT_EQ(sprite.height(), 5);
    EXPECT_EQ(sprite.at(11, 4), fb.at(31, 34));
    EXPECT_EQ(sprite.at(0, 0), fb.at(20, 30));
}

TEST(SpriteBuffer, CaptureBeyondCapacityOrScreenIsRefused) {
    const Framebuffer fb = patterned();
    SpriteBuffer small(10);
    // Columns 0 to 10 are 11 pixels, one more than fits.
    EXPECT_THROW(small.capture(fb, 0, 0, 10, 0), FatalError);
    SpriteBuffer big(1000);
    // These 22 pixels would fit easily; the refusal is due to column 640, one past the last.
    EXPECT_THROW(big.capture(fb, 630, 0, 640, 1), FatalError);
}

// The position is that of the sprite's top-left pixel and may be negative.
struct PutCase {
    const char* where;
    int x, y;
};

// A put anywhere, across any edge or wholly off the screen, changes exactly the covered
// on-screen pixels by exclusive-or, and the second put brings the screen back bit for bit.
// The largest ship, a one-pixel beam, which takes a path of its own, and widths that fill
// their padded rows or not, within the unrolled widths and beyond them.
TEST(SpriteBuffer, PutsAreClippedAtEveryEdgeAndUndoThemselves) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{88, 86}, Size{1, 51}, Size{2, 2}, Size{6, 6}, Size{9, 9},
                            Size{16, 3}, Size{17, 5}, Size{100, 7}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        const SpriteBuffer sprite = capturedSprite(size.w, size.h);
        const PutCase cases[] = {
            {"inside", 200, 200},
            {"left edge", -40, 100},
            {"right edge", 640 - size.w / 2 - 1, 100},
            {"top edge", 300, -size.h / 2},
            {"bottom edge", 300, 480 - size.h / 2},
            {"top-left", 1 - size.w, 1 - size.h},
            {"bottom-right", 639, 479},
            {"top-right", 560, -10},
            {"bottom-left", -10, 400},
            {"off left", -size.w, 10},
            {"off right", 640, 10},
            {"off top", 10, -size.h},
            {"off bottom", 10, 480},
            {"far away", -30000, 30000},
            {"exact fit", 640 - size.w, 480 - size.h},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.where);
            const Framebuffer original = patterned();
            Framebuffer fb = original;
            sprite.putXor(fb, c.x, c.y);
            for (int y = 0; y < kScreenHeight; ++y)
                for (int x = 0; x < kScreenWidth; ++x) {
                    const int sx = x - c.x, sy = y - c.y;
                    const bool covered = sx >= 0 && sx < size.w && sy >= 0 && sy < size.h;
                    const int expected =
                        covered ? original.at(x, y) ^ sprite.at(sx, sy) : original.at(x, y);
                    ASSERT_EQ(fb.at(x, y), expected) << x << "," << y;
                }
            sprite.putXor(fb, c.x, c.y);
            EXPECT_EQ(fb.pixels, original.pixels);
        }
    }
}

// A move is a put where the ship was and one where it goes, whatever the step, its direction,
// the edges crossed and the steps before it; also after a new picture is captured into the
// same buffer, which a step made of the old one must not outlive.
TEST(SpriteBuffer, AMoveIsAPutWhereTheShipWasAndOneWhereItGoes) {
    struct Size {
        int w, h;
    };
    struct Step {
        int dx, dy;
    };
    const Step steps[] = {{1, 0},  {-1, 0},  {3, 0},  {-3, 0}, {7, 0},
                          {16, 0}, {-16, 0}, {17, 0}, {0, 5},  {3, -2}};
    const PutCase places[] = {
        {"inside", 200, 200},       {"left edge", -20, 100},   {"right edge", 600, 100},
        {"top edge", 300, -10},     {"bottom edge", 300, 470}, {"exact fit", 552, 394},
        {"bottom-right", 620, 470}, {"far away", -30000, 9},
    };
    for (const Size size : {Size{88, 86}, Size{44, 41}, Size{9, 9}, Size{2, 2}, Size{1, 51}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        const SpriteBuffer sprite = capturedSprite(size.w, size.h);
        for (const PutCase& from : places) {
            SCOPED_TRACE(from.where);
            Framebuffer moved = patterned(), put = moved;
            int x = from.x, y = from.y;
            for (const Step step : steps) {
                SCOPED_TRACE(std::to_string(step.dx) + "," + std::to_string(step.dy));
                sprite.moveXor(moved, x, y, x + step.dx, y + step.dy);
                sprite.putXor(put, x, y);
                sprite.putXor(put, x + step.dx, y + step.dy);
                ASSERT_EQ(moved.pixels, put.pixels);
                x += step.dx;
                y += step.dy;
            }
        }
    }
    SpriteBuffer sprite(20 * 20);
    Framebuffer source = patterned();
    Framebuffer moved = patterned(), put = moved;
    for (int picture = 0; picture < 2; ++picture) {
        SCOPED_TRACE(picture);
        sprite.capture(source, 0, 0, 19, 19);
        sprite.moveXor(moved, 100, 100, 103, 100);
        sprite.putXor(put, 100, 100);
        sprite.putXor(put, 103, 100);
        ASSERT_EQ(moved.pixels, put.pixels);
        fillBox(source, 0, 0, 19, 19, 9);
    }
}

// Without a capacity the second capture, 10000 pixels after 100, must be accepted, where a buffer
// of fixed size would throw.
TEST(SpriteBuffer, BufferWithoutCapacityGrowsForEachCapture) {
    const Framebuffer fb = patterned();
    SpriteBuffer sprite;
    sprite.capture(fb, 0, 0, 9, 9);
    sprite.capture(fb, 0, 0, 99, 99);
    EXPECT_EQ(sprite.width(), 100);
    EXPECT_EQ(sprite.at(99, 99), fb.at(99, 99));
}

// Only a difference is asked for; how far the counter moves is left open.
TEST(SpriteBuffer, PutBumpsTheGeneration) {
    const SpriteBuffer sprite = capturedSprite(4, 4);
    Framebuffer fb;
    const auto before = fb.generation;
    sprite.putXor(fb, 1, 1);
    EXPECT_NE(fb.generation, before);
}

}  // namespace
}  // namespace korv
