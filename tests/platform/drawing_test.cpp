#include "platform/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace korv {
namespace {

int countColour(const Framebuffer& fb, int colour) {
    int n = 0;
    for (const auto p : fb.pixels) n += p == colour;
    return n;
}

TEST(Drawing, FilledBoxHasInclusiveCornersInEitherOrder) {
    Framebuffer fb;
    fillBox(fb, 12, 8, 10, 5, 3);
    EXPECT_EQ(countColour(fb, 3), 3 * 4);
    EXPECT_EQ(fb.at(10, 5), 3);
    EXPECT_EQ(fb.at(12, 8), 3);
    EXPECT_EQ(fb.at(13, 8), 0);
}

TEST(Drawing, BoxOutlineLeavesTheInsideAlone) {
    Framebuffer fb;
    drawBox(fb, 10, 10, 14, 13, 9);
    EXPECT_EQ(countColour(fb, 9), 2 * 5 + 2 * 2);
    EXPECT_EQ(fb.at(12, 11), 0);
}

TEST(Drawing, ColoursAboveFifteenDrawAsFifteen) {
    Framebuffer fb;
    plotPixel(fb, 1, 1, 200);
    drawLine(fb, 0, 5, 5, 5, 16);
    EXPECT_EQ(fb.at(1, 1), 15);
    EXPECT_EQ(fb.at(3, 5), 15);
}

// Shapes reaching past every edge draw only their on-screen part; nothing writes outside
// the buffer (the sanitizer build would catch a stray write).
TEST(Drawing, EverythingIsClippedToTheScreen) {
    Framebuffer fb;
    fillBox(fb, -50, -50, 700, 10, 4);
    EXPECT_EQ(countColour(fb, 4), 640 * 11);
    Framebuffer lines;
    drawLine(lines, -100, 240, 740, 240, 2);
    drawLine(lines, 320, -10, 320, 500, 2);
    drawLine(lines, -20, -20, 20, 20, 2);  // diagonal entering at the corner
    EXPECT_EQ(lines.at(0, 240), 2);
    EXPECT_EQ(lines.at(639, 240), 2);
    EXPECT_EQ(lines.at(320, 0), 2);
    EXPECT_EQ(lines.at(320, 479), 2);
    EXPECT_EQ(lines.at(0, 0), 2);
    EXPECT_EQ(lines.at(20, 20), 2);
    Framebuffer off;
    plotPixel(off, -1, 0, 5);
    plotPixel(off, 640, 479, 5);
    drawBox(off, 700, 700, 800, 800, 5);
    drawCircle(off, 0, 0, 30.5, 5);
    EXPECT_GT(countColour(off, 5), 0);  // the quarter of the circle on the screen
    EXPECT_LT(countColour(off, 5), 60);
}

TEST(Drawing, DiagonalLineHitsBothEnds) {
    Framebuffer fb;
    drawLine(fb, 30, 40, 10, 45, 7);
    EXPECT_EQ(fb.at(30, 40), 7);
    EXPECT_EQ(fb.at(10, 45), 7);
    EXPECT_EQ(countColour(fb, 7), 21);  // one pixel per column
}

TEST(Drawing, CircleOfRadiusZeroIsItsCentre) {
    Framebuffer fb;
    drawCircle(fb, 100, 100, 0, 12);
    EXPECT_EQ(countColour(fb, 12), 1);
    EXPECT_EQ(fb.at(100, 100), 12);
}

// For whole and fractional radii: every pixel lies within half a pixel of the true circle,
// the ring is symmetric, closed (8-connected walk around it) and has no pixel inside.
TEST(Drawing, CircleOutlinesFollowTheirRadius) {
    for (const double r : {1.0, 2.5, 5.0, 5.5, 7.25, 40.0, 99.5}) {
        SCOPED_TRACE(r);
        Framebuffer fb;
        const int cx = 320, cy = 240;
        drawCircle(fb, cx, cy, r, 14);
        std::vector<std::pair<int, int>> ring;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (fb.at(x, y) == 14) ring.emplace_back(x - cx, y - cy);
        ASSERT_FALSE(ring.empty());
        for (const auto& [dx, dy] : ring) {
            EXPECT_LE(std::abs(std::hypot(dx, dy) - r), 0.71) << dx << "," << dy;
            EXPECT_EQ(fb.at(cx - dx, cy + dy), 14);
            EXPECT_EQ(fb.at(cx + dy, cy + dx), 14);
            // Each ring pixel has at least two ring neighbours: the outline has no gap.
            int neighbours = 0;
            for (int ny = -1; ny <= 1; ++ny)
                for (int nx = -1; nx <= 1; ++nx)
                    if ((nx || ny) && fb.at(cx + dx + nx, cy + dy + ny) == 14) ++neighbours;
            EXPECT_GE(neighbours, 2) << dx << "," << dy;
        }
        EXPECT_EQ(fb.at(cx, cy), 0);
    }
}

TEST(Drawing, SameCircleTwiceGivesTheSamePixels) {
    Framebuffer a, b;
    drawCircle(a, 50, 60, 5.5, 3);
    drawCircle(b, 50, 60, 5.5, 3);
    EXPECT_EQ(a.pixels, b.pixels);
}

TEST(Drawing, FloodFillStopsAtItsBorder) {
    Framebuffer fb;
    fillBox(fb, 0, 0, 639, 479, 1);  // whatever was there is painted over too
    drawBox(fb, 100, 100, 200, 150, 4);
    plotPixel(fb, 150, 120, 9);  // a different colour inside is filled over
    floodFill(fb, 150, 125, 4, 4);
    EXPECT_EQ(countColour(fb, 4), 101 * 51);
    EXPECT_EQ(fb.at(99, 125), 1);
    EXPECT_EQ(fb.at(201, 125), 1);
}

TEST(Drawing, FloodFillWithOtherBorderColourFillsTheRegionOnce) {
    Framebuffer fb;
    drawCircle(fb, 300, 200, 20, 15);
    floodFill(fb, 300, 200, 2, 15);
    EXPECT_EQ(fb.at(300, 200), 2);
    EXPECT_EQ(fb.at(300, 230), 0);  // outside the ring
    EXPECT_EQ(fb.at(300, 180), 15);
}

TEST(Drawing, FloodFillOnBorderOrOffScreenDoesNothing) {
    Framebuffer fb;
    drawBox(fb, 10, 10, 20, 20, 6);
    const auto before = fb.pixels;
    floodFill(fb, 10, 15, 6, 6);
    floodFill(fb, -5, 15, 6, 6);
    floodFill(fb, 15, 480, 6, 6);
    EXPECT_EQ(fb.pixels, before);
}

// A comb of one-pixel corridors the length of the screen: a recursive fill would go
// hundreds of thousands of calls deep.
TEST(Drawing, FloodFillThroughAMazeOfTheWholeScreen) {
    Framebuffer fb;
    for (int x = 1; x < kScreenWidth; x += 2) {
        const bool fromTop = (x / 2) % 2 == 0;
        drawLine(fb, x, fromTop ? 0 : 1, x, fromTop ? kScreenHeight - 2 : kScreenHeight - 1, 8);
    }
    floodFill(fb, 0, 0, 8, 8);
    EXPECT_EQ(countColour(fb, 0), 0);
}

}  // namespace
}  // namespace korv
