#pragma once

#include <SDL.h>

#include <optional>
#include <string>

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

// Whether a window manager runs on the window's X server (it names its check window on the
// root window); nothing where the window is not on X11. Without one, SDL gives each new
// window the focus itself, taking it from the windows before.
std::optional<bool> x11WindowManagerRuns(SDL_Window* window);

// Sets the window's WM_NAME to the title `utf8` in the encoding X asks for (COMPOUND_TEXT
// where Latin-1 does not hold it). SDL writes it as the UTF-8 bytes marked Latin-1, which
// every program reading WM_NAME alone (older window managers, pagers, xprop) shows garbled;
// _NET_WM_NAME, which SDL writes well, stays as it is.
void x11SetWmName(SDL_Window* window, const std::string& utf8);

}  // namespace korv
