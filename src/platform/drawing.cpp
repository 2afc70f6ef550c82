#include "platform/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace korv {
namespace {

void setClipped(Framebuffer& fb, int x, int y, std::uint8_t c) {
    if (Framebuffer::onScreen(x, y)) fb.at(x, y) = c;
}

// A horizontal run clipped to the screen; the corners are inclusive and in either order.
void horizontalRun(Framebuffer& fb, int x1, int x2, int y, std::uint8_t c) {
    if (y < 0 || y >= kScreenHeight) return;
    if (x1 > x2) std::swap(x1, x2);
    x1 = std::max(x1, 0);
    x2 = std::min(x2, kScreenWidth - 1);
    if (x1 > x2) return;
    std::memset(&fb.at(x1, y), c, static_cast<std::size_t>(x2 - x1 + 1));
}

void verticalRun(Framebuffer& fb, int x, int y1, int y2, std::uint8_t c) {
    if (x < 0 || x >= kScreenWidth) return;
    if (y1 > y2) std::swap(y1, y2);
    y1 = std::max(y1, 0);
    y2 = std::min(y2, kScreenHeight - 1);
    for (int y = y1; y <= y2; ++y) fb.at(x, y) = c;
}

// The rectangle with corners (x1, y1) and (x2, y2) in either order, cut to the screen: what
// a shape drawn within them may have changed.
PixelRect within(long x1, long y1, long x2, long y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const auto cut = [](long v, int size) {
        return static_cast<int>(std::clamp(v, -1L, long{size}));
    };
    return {cut(x1, kScreenWidth), cut(y1, kScreenHeight), cut(x2, kScreenWidth),
            cut(y2, kScreenHeight)};
}

}  // namespace

void plotPixel(Framebuffer& fb, int x, int y, int colour) {
    setClipped(fb, x, y, drawnColour(colour));
    fb.countChange(PixelRect{x, y, x, y});
}

void drawLine(Framebuffer& fb, int x1, int y1, int x2, int y2, int colour) {
    const std::uint8_t c = drawnColour(colour);
    if (y1 == y2 || x1 == x2) {
        if (y1 == y2) {
            horizontalRun(fb, x1, x2, y1, c);
        } else {
            verticalRun(fb, x1, y1, y2, c);
        }
        return fb.changed(within(x1, y1, x2, y2));
    }
    // Bresenham over the whole line, each pixel clipped, so a line that leaves the screen
    // keeps the same pixels on it as the unclipped line would have.
    const long dx = std::labs(static_cast<long>(x2) - x1);
    const long dy = -std::labs(static_cast<long>(y2) - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    long err = dx + dy;
    int x = x1, y = y1;
    for (;;) {
        setClipped(fb, x, y, c);
        if (x == x2 && y == y2) break;
        const long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    fb.changed(within(x1, y1, x2, y2));
}

void drawBox(Framebuffer& fb, int x1, int y1, int x2, int y2, int colour) {
    const std::uint8_t c = drawnColour(colour);
    horizontalRun(fb, x1, x2, y1, c);
    horizontalRun(fb, x1, x2, y2, c);
    verticalRun(fb, x1, y1, y2, c);
    verticalRun(fb, x2, y1, y2, c);
    fb.changed(within(x1, y1, x2, y2));
}

void fillBox(Framebuffer& fb, int x1, int y1, int x2, int y2, int colour) {
    const std::uint8_t c = drawnColour(colour);
    const PixelRect drawn = within(x1, y1, x2, y2);
    if (y1 > y2) std::swap(y1, y2);
    y1 = std::max(y1, 0);
    y2 = std::min(y2, kScreenHeight - 1);
    for (int y = y1; y <= y2; ++y) horizontalRun(fb, x1, x2, y, c);
    fb.changed(drawn);
}

void drawCircle(Framebuffer& fb, int cx, int cy, double radius, int colour) {
    const std::uint8_t c = drawnColour(colour);
    // A negative, infinite or undefined radius has no outline to draw.
    if (!(radius >= 0) || !std::isfinite(radius)) return fb.changed(PixelRect{});
    // One octant from the top going right: for each column offset x the row offset is the
    // circle's height there, rounded; the other seven octants are its mirror images. Stops
    // where the octant meets the diagonal, so every point is the nearest pixel to the true
    // outline and the ring is closed 8-connected for any radius.
    const double r2 = radius * radius;
    for (int x = 0;; ++x) {
        const double h2 = r2 - static_cast<double>(x) * x;
        if (h2 < 0) break;
        const int y = static_cast<int>(std::lround(std::sqrt(h2)));
        if (x > y) break;
        const int px[8] = {x, -x, x, -x, y, -y, y, -y};
        const int py[8] = {y, y, -y, -y, x, x, -x, -x};
        for (int i = 0; i < 8; ++i) setClipped(fb, cx + px[i], cy + py[i], c);
    }
    // Every point lies within the rounded radius of the centre.
    const long reach = std::lround(radius) + 1;
    fb.changed(radius < 1e6
                   ? within(long{cx} - reach, long{cy} - reach, long{cx} + reach, long{cy} + reach)
                   : PixelRect{0, 0, kScreenWidth - 1, kScreenHeight - 1});
}

void floodFill(Framebuffer& fb, int x, int y, int colour, int borderColour) {
    if (!Framebuffer::onScreen(x, y)) return fb.changed();
    const std::uint8_t c = drawnColour(colour);
    const std::uint8_t border = drawnColour(borderColour);
    if (fb.at(x, y) == border) return fb.changed();
    // A span fill with its own stack of seeds, so any region, however tangled, fills without
    // deep recursion. When the fill colour differs from the border colour, `done` marks what
    // is filled, which would otherwise look unfilled forever; with the two equal (the game's
    // own use) the painted pixels are border already and need no marks.
    std::vector<std::uint8_t> done;
    if (c != border) done.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
    const auto open = [&](int px, int py) {
        const std::size_t i = static_cast<std::size_t>(py) * kScreenWidth + px;
        return fb.pixels[i] != border && (done.empty() || !done[i]);
    };
    struct Seed {
        int x, y;
    };
    std::vector<Seed> seeds{{x, y}};
    while (!seeds.empty()) {
        const Seed s = seeds.back();
        seeds.pop_back();
        if (!open(s.x, s.y)) continue;
        int left = s.x, right = s.x;
        while (left > 0 && open(left - 1, s.y)) --left;
        while (right < kScreenWidth - 1 && open(right + 1, s.y)) ++right;
        for (int px = left; px <= right; ++px) {
            if (!done.empty()) done[static_cast<std::size_t>(s.y) * kScreenWidth + px] = 1;
            fb.at(px, s.y) = c;
        }
        // One seed per open run in the rows above and below.
        for (const int ny : {s.y - 1, s.y + 1}) {
            if (ny < 0 || ny >= kScreenHeight) continue;
            bool inRun = false;
            for (int px = left; px <= right; ++px) {
                const bool o = open(px, ny);
                if (o && !inRun) seeds.push_back({px, ny});
                inRun = o;
            }
        }
    }
    fb.changed();
}

}  // namespace korv
