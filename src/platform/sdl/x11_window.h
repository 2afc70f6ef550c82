#pragma once

#include <SDL.h>

#include <optional>

namespace korv {

// What only the X server knows about the window, asked for without linking to Xlib (SDL
// loads it at run time); every call returns nothing where the window is not on X11.

// The size the window really has. Without a window manager a fullscreen request leaves the
// window as it was, while SDL already reckons with the display's size.
std::optional<SDL_Point> x11WindowSize(SDL_Window* window);

// Sleeps until the X connection has input or `milliseconds` pass; false (at once) where
// there is no X connection to wait on. SDL's own event wait would wake itself by sending
// the window an event from a second connection, which the server may take after the
// window is gone (a BadWindow error that ends the program) when the player closes it.
bool x11WaitForInput(SDL_Window* window, int milliseconds);

}  // namespace korv
