#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "platform/framebuffer.h"

namespace korv {

// The window and what shows the 640x480 picture in it: a streaming ARGB texture filled through
// the palette, drawn at the largest whole-number scale that fits (smaller windows get the
// picture shrunk to fit), centred on black, nearest-neighbour.
class SdlVideo {
  public:
    // Opens the window; throws a FatalError pointing to --headless when it cannot.
    SdlVideo(bool fullscreen, int scale);
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    void present(const Framebuffer& fb);
    void toggleFullscreen();
    // Whether presenting waits for the display's vertical blank.
    bool vsync() const { return vsync_; }
    // The display's refresh rate in Hz (60 when the driver does not say).
    int refreshRate() const;
    Uint32 windowId() const { return SDL_GetWindowID(window_); }

  private:
    void createRenderer();
    SDL_Rect pictureRect() const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool vsync_ = false;
    std::array<Uint32, 256> argb_{};
};

}  // namespace korv
