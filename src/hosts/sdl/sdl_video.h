#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/sdl/dirty_tiles.h"
#include "hosts/shared/overlay_picture.h"
#include "platform/framebuffer.h"

namespace korv {

// The window and what shows the 640x480 picture in it at the largest whole-number scale that
// fits (smaller windows get the picture shrunk to fit), centred on black, nearest-neighbour.
// Where a graphics card draws, a streaming texture takes the changed parts of the picture and
// the card scales it; where the CPU would draw anyway (no card, or a GL that renders on the
// CPU), the changed parts are scaled here straight into the window's surface and only those
// are handed to the host.
class SdlVideo {
  public:
    // Opens the window; throws a FatalError pointing to --headless when it cannot.
    SdlVideo(bool fullscreen, int scale);
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    // Shows what changed since the last present, or everything when `whole`.
    void present(const Framebuffer& fb, bool whole);
    // What the next presents draw over the picture (an empty one: nothing). Only the picture's
    // tiles it covered or covers are drawn again.
    void setOverlay(OverlayPicture overlay);
    void toggleFullscreen();
    void setTitle(const std::string& utf8);
    // Whether presenting waits for the display's vertical blank.
    bool vsync() const { return vsync_; }
    // The display's refresh rate in Hz (60 when the driver does not say).
    int refreshRate() const;
    SDL_Window* window() const { return window_; }
    // Whether the picture is scaled here into the window's surface.
    bool drawsIntoTheSurface() const { return renderer_ == nullptr; }
    // Where the last present put the picture, in window pixels.
    SDL_Rect pictureRect() const { return picture_; }

  private:
    void createRenderer();
    // The size the picture was really drawn into at this present.
    SDL_Point drawnSize(const SDL_Surface* surface) const;
    void presentToSurface(const Framebuffer& fb);
    void presentToRenderer(const Framebuffer& fb);
    // A present that could not draw into the window's surface.
    void notShown();
    bool updateColours(const Framebuffer& fb, const SDL_PixelFormat* format);
    // The changed parts of the picture, in picture pixels, in few rectangles.
    void collectChanges();
    // Draws the overlay over the picture at `pic` in a locked 32-bit surface.
    void paintOverlay(SDL_Surface* s, const SDL_Rect& pic) const;
    // The window pixels the overlay covers with the picture at `pic`.
    SDL_Rect overlayWindowRect(const SDL_Rect& pic) const;
    // Puts the overlay into its own texture, drawn over the picture's.
    void updateOverlayTexture();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool vsync_ = false;
    std::array<Uint32, 256> colours_{};
    std::array<PaletteEntry, 256> palette_{};
    Uint32 coloursFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    SDL_Rect picture_{0, 0, 0, 0};
    const SDL_Surface* lastSurface_ = nullptr;
    SDL_Point lastSize_{0, 0};
    DirtyTiles changed_;  // since the last present, with the copy of what it showed
    std::vector<SDL_Rect> changes_;
    std::vector<SDL_Rect> hostRects_;
    SDL_PixelFormat* argbFormat_ = nullptr;  // the texture's
    OverlayPicture overlay_;
    SDL_Rect overlayDirty_{0, 0, 0, 0};  // picture pixels to draw again, old and new overlay
    SDL_Texture* overlayTexture_ = nullptr;
    bool overlayTextureStale_ = false;
};

// The place of the picture in a window area of w x h pixels: the largest whole-number scale
// that fits, centred; shrunk keeping its shape when even scale 1 does not fit.
SDL_Rect pictureRectIn(int w, int h);

}  // namespace korv
