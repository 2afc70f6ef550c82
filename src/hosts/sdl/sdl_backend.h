#pragma once

#include <filesystem>
#include <memory>

#include "hosts/shared/panel_services.h"
#include "platform/backend.h"

namespace korv {

// The ranges are the option table's (--scale, --mouse-speed, --pad-speed), which refuses
// anything outside them; the window takes them as they come.
struct WindowOptions {
    bool fullscreen = false;
    int scale = 0;  // 1-16 times 640x480; 0: as large as the display allows
    // Where F12 saves its screenshots, made when the first one is saved.
    std::filesystem::path screenshotDirectory = ".";
    // Game mouse pixels per pixel of host motion in the duel, for large screens: 1-8.
    int mouseSpeed = 1;
    // The game's timer stands still while the window, once it had focus, is without it.
    bool focusHold = true;
    // How fast the duel's second pad moves the mouse (see PadMouse): 1-16.
    int padSpeed = 4;
    // What the online panel (F9) asks of the program; none: the window has no panel.
    std::shared_ptr<PanelServices> panel = nullptr;
    // The panel is open from the start.
    bool panelOpen = false;
};

// The key that opens and closes the online panel: no screen of the game reads it, and the
// window keeps F12 and Alt+Enter for itself.
inline constexpr const char* kPanelKeyName = "F9";

// The window backend. Throws a FatalError pointing to --headless when no window can be opened.
std::unique_ptr<Backend> makeSdlBackend(const WindowOptions& options);

}  // namespace korv
