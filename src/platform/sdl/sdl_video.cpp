/*
 * Opens the window and shows the palette-indexed framebuffer in it. The constructor brings up the
 * video subsystem, window, renderer and texture in that order, and a failed step releases the
 * earlier ones before it throws, because the destructor does not run for an object whose
 * constructor threw. After that, present turns the indices into ARGB texels and draws the texture
 * into the rectangle that pictureRect works out afresh for each frame, so resizing and fullscreen
 * changes need no further handling.
 */
#include "platform/sdl/sdl_video.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/fatal_error.h"
#include "platform/png_writer.h"

namespace korv {

namespace {

[[noreturn]] void cannotOpen(const std::string& why) {
    throw FatalError("cannot open a window: " + why +
                     ". Without a display, run headless: korvalidy --headless --script FILE");
}

std::string sdlError(const char* what) {
    return std::string(what) + " (" + SDL_GetError() + ")";
}

// The largest whole-number scale whose window fits the display's usable area.
int fittingScale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    // Leave room for the window's frame and title bar.
    const int scale = std::min(usable.w / kScreenWidth, (usable.h - 64) / kScreenHeight);
    // A usable area of 1920x1040 gives min(3, 976 / 480 = 2) = 2; one too small for the picture
    // would give 0 and is raised to 1.
    return std::max(1, scale);
}

// Whether an OpenGL renderer draws on the CPU (no graphics card: a virtual machine, a remote
// desktop). There SDL's own software renderer costs a tenth of the CPU.
bool glRendersOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // Comparing six characters also matches the OpenGL ES renderers, whose names begin the same
    // way.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    // Without a name the renderer is taken to be a hardware one and kept.
    if (!name) return false;
    const std::string text(reinterpret_cast<const char*>(name));
    for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (text.find(cpu) != std::string::npos) return true;
    return false;
}

// SDL falls back to a driver that shows nothing when it finds no display; such a window is
// only wanted when asked for by name (tests, benchmarks).
bool invisibleDriverNotAskedFor() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return true;
    if (SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0) return false;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // The hint may list several drivers separated by commas, so the name is searched for within
    // it.
    return !asked || SDL_strstr(asked, driver) == nullptr;
}

}  // namespace

SdlVideo::SdlVideo(bool fullscreen, int scale) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) cannotOpen(sdlError("no video"));
    if (invisibleDriverNotAskedFor()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        cannotOpen("no display found");
    }
    // SDL reads this hint when a texture is created, so it must be set before createRenderer makes
    // one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (scale <= 0) scale = fittingScale();
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Корвалиды", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth * scale, kScreenHeight * scale, flags);
    if (!window_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        cannotOpen(sdlError("no window"));
    }
    SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
    createRenderer();
}

void SdlVideo::createRenderer() {
    // Vsync where the driver allows it; some refuse, and the backend caps the rate itself.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    // The second try drops the vsync demand but still accepts whichever driver SDL picks.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // A render driver chosen through the hint is kept, even if it draws on the CPU.
    if (renderer_ && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && glRendersOnTheCpu(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        // Straight to the window, without a GL surface behind the software renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    // The last resort when both tries above failed; it also repeats a failed switch to the
    // software renderer.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        cannotOpen(sdlError("no renderer"));
    }
    SDL_RendererInfo info{};
    // Vsync is read back from the renderer, since it may have been made without it.
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // The pixel format must match the packing of argb_ in present.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
    if (!texture_) {
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        cannotOpen(sdlError("no texture"));
    }
}

SdlVideo::~SdlVideo() {
    // Released in the reverse order of creation, as each depends on the next.
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SdlVideo::refreshRate() const {
    SDL_DisplayMode mode{};
    // A negative index means SDL cannot tell the display; the first one stands in.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

void SdlVideo::toggleFullscreen() {
    // The desktop fullscreen flag contains this bit, so the test finds either kind of fullscreen.
    const bool isFull = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, isFull ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

SDL_Rect SdlVideo::pictureRect() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0)
        return {0, 0, kScreenWidth, kScreenHeight};
    // An output of 1920x1080 gives scale 2: a 1280x960 picture at (320, 60).
    const int scale = std::min(w / kScreenWidth, h / kScreenHeight);
    int pw = kScreenWidth * scale, ph = kScreenHeight * scale;
    if (scale == 0) {  // a window smaller than the picture: shrink it, keeping its shape
        // An output of 500x300 gives width min(500, 400) = 400 and height 300, placed at (50, 0).
        pw = std::min(w, h * kScreenWidth / kScreenHeight);
        ph = pw * kScreenHeight / kScreenWidth;
    }
    return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

void SdlVideo::present(const Framebuffer& fb) {
    // Rebuilt for each frame, so a palette change shows even when no pixel index has changed.
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = fb.palette[i];
        argb_[i] = 0xFF000000u | Uint32{widenLevel(e.red)} << 16 |
                   Uint32{widenLevel(e.green)} << 8 | Uint32{widenLevel(e.blue)};
    }
    void* pixels = nullptr;
    int pitch = 0;
    // If the lock fails, the frame is still drawn with what the texture already held.
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
        const std::uint8_t* src = fb.pixels.data();
        for (int y = 0; y < kScreenHeight; ++y) {
            // The pitch is in bytes and may exceed the width of a row, so each row's start is
            // worked out from it.
            auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
            for (int x = 0; x < kScreenWidth; ++x) row[x] = argb_[*src++];
        }
        SDL_UnlockTexture(texture_);
    }
    // Clearing paints the black borders around the picture, which the copy below does not touch.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect dest = pictureRect();
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    SDL_RenderPresent(renderer_);
}

}  // namespace korv
