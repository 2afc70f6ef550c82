#pragma once

// The drawing primitives of the screen. Colours above 15 draw as 15; everything is clipped
// to the screen, so no call ever writes outside it.

#include "platform/framebuffer.h"

namespace korv {

void plotPixel(Framebuffer& fb, int x, int y, int colour);
void drawLine(Framebuffer& fb, int x1, int y1, int x2, int y2, int colour);
// Inclusive corners, in either order.
void drawBox(Framebuffer& fb, int x1, int y1, int x2, int y2, int colour);
void fillBox(Framebuffer& fb, int x1, int y1, int x2, int y2, int colour);
// Outline of a circle whose radius may be fractional; radius 0 plots the centre.
void drawCircle(Framebuffer& fb, int cx, int cy, double radius, int colour);
// Fills outward from (x, y) over every pixel that is not `borderColour`, painting `colour`.
void floodFill(Framebuffer& fb, int x, int y, int colour, int borderColour);
// The colour index drawing `colour` stores.
inline std::uint8_t drawnColour(int colour) {
    return static_cast<std::uint8_t>(colour < 0 ? 0 : colour > 15 ? 15 : colour);
}

}  // namespace korv
