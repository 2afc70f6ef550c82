#include "hosts/sdl/sdl_video.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "hosts/sdl/held_stderr.h"
#include "hosts/sdl/window_icon.h"
#include "hosts/sdl/x11_window.h"
#include "hosts/shared/png_writer.h"
#include "platform/fatal_error.h"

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
    return std::max(1, scale);
}

// Whether an OpenGL renderer draws on the CPU (no graphics card: a virtual machine, a remote
// desktop). There SDL's own software renderer costs a tenth of the CPU.
bool glRendersOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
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
    return !asked || SDL_strstr(asked, driver) == nullptr;
}

// Copies the rectangle `r` of the picture (picture pixels) into a 32-bit surface whose
// picture lies at `pic`, `scale` window pixels to a picture pixel.
void scaleInto(SDL_Surface* s, const Framebuffer& fb, const std::array<Uint32, 256>& colours,
               const SDL_Rect& pic, int scale, const SDL_Rect& r) {
    auto* base = static_cast<std::uint8_t*>(s->pixels);
    const std::size_t rowBytes = static_cast<std::size_t>(r.w) * scale * sizeof(Uint32);
    const int left = pic.x + r.x * scale;
    for (int y = r.y; y < r.y + r.h; ++y) {
        std::uint8_t* first = base + static_cast<std::ptrdiff_t>(pic.y + y * scale) * s->pitch;
        auto* out = reinterpret_cast<Uint32*>(first) + left;
        const std::uint8_t* in = fb.pixels.data() + y * kScreenWidth + r.x;
        if (scale == 1) {
            for (int x = 0; x < r.w; ++x) out[x] = colours[in[x]];
            continue;
        }
        for (int x = 0; x < r.w; ++x, out += scale) {
            const Uint32 c = colours[in[x]];
            for (int k = 0; k < scale; ++k) out[k] = c;
        }
        // The other window rows of this picture row are the same.
        const std::uint8_t* row = first + left * sizeof(Uint32);
        for (int k = 1; k < scale; ++k)
            std::memcpy(first + static_cast<std::ptrdiff_t>(k) * s->pitch + left * sizeof(Uint32),
                        row, rowBytes);
    }
}

// A window smaller than the picture: each window pixel shows the picture pixel it falls on.
void shrinkInto(SDL_Surface* s, const Framebuffer& fb, const std::array<Uint32, 256>& colours,
                const SDL_Rect& pic) {
    auto* base = static_cast<std::uint8_t*>(s->pixels);
    for (int dy = 0; dy < pic.h; ++dy) {
        auto* out =
            reinterpret_cast<Uint32*>(base + static_cast<std::ptrdiff_t>(pic.y + dy) * s->pitch) +
            pic.x;
        const std::uint8_t* in = fb.pixels.data() + (dy * kScreenHeight / pic.h) * kScreenWidth;
        for (int dx = 0; dx < pic.w; ++dx) out[dx] = colours[in[dx * kScreenWidth / pic.w]];
    }
}

// The first window pixel of a span that shows picture pixel `p` onwards: the picture starts at
// window pixel `start` and spans `size` window pixels for `screen` picture pixels.
int windowStart(int p, int start, int size, int screen) {
    return start + (p * size + screen - 1) / screen;
}

}  // namespace

// The name of the game's desktop entry (its StartupWMClass), by which a desktop finds the
// entry's name and icon for the window.
constexpr const char* kWindowClass = "net.korvalidy.Korvalidy";
constexpr const char* kTitle = "Корвалиды";

SDL_Rect pictureRectIn(int w, int h) {
    if (w <= 0 || h <= 0) return {0, 0, 0, 0};
    const int scale = std::min(w / kScreenWidth, h / kScreenHeight);
    int pw = kScreenWidth * scale, ph = kScreenHeight * scale;
    if (scale == 0) {  // a window smaller than the picture: shrink it, keeping its shape
        pw = std::min(w, h * kScreenWidth / kScreenHeight);
        ph = pw * kScreenHeight / kScreenWidth;
    }
    return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

SdlVideo::SdlVideo(bool fullscreen, int scale) {
    const HeldStderr libraryLines;
    // SDL reads the class from its environment when video starts; one set by the player
    // stays.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) cannotOpen(sdlError("no video"));
    if (invisibleDriverNotAskedFor()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        cannotOpen("no display found");
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (scale <= 0) scale = fittingScale();
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth * scale, kScreenHeight * scale, flags);
    if (!window_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        cannotOpen(sdlError("no window"));
    }
    createRenderer();
    // After the renderer, which may make the window anew. A window smaller than the screen
    // would have to shrink the picture, losing rows of it.
    SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
    setWindowIcon(window_);
    setTitle(kTitle);
}

void SdlVideo::setTitle(const std::string& utf8) {
    SDL_SetWindowTitle(window_, utf8.c_str());
    x11SetWmName(window_, utf8);
}

void SdlVideo::createRenderer() {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (!asked || SDL_strcasecmp(asked, "software") != 0) {
        // Vsync where the driver allows it; some refuse, and the backend caps the rate itself.
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (renderer_ && !asked && glRendersOnTheCpu(renderer_)) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
    }
    if (!renderer_) {
        // Straight to the window, without a GL surface behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        const SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface && surface->format->BytesPerPixel == 4) return;
        // A surface of another depth: SDL's software renderer converts to it.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        cannotOpen(sdlError("no renderer"));
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
    argbFormat_ = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    if (!texture_ || !argbFormat_) {
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        cannotOpen(sdlError("no texture"));
    }
}

SdlVideo::~SdlVideo() {
    if (overlayTexture_) SDL_DestroyTexture(overlayTexture_);
    if (argbFormat_) SDL_FreeFormat(argbFormat_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SdlVideo::refreshRate() const {
    SDL_DisplayMode mode{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

void SdlVideo::toggleFullscreen() {
    const bool isFull = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, isFull ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool SdlVideo::updateColours(const Framebuffer& fb, const SDL_PixelFormat* format) {
    if (format->format == coloursFormat_ && fb.palette == palette_) return false;
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = fb.palette[i];
        colours_[i] =
            SDL_MapRGB(format, widenLevel(e.red), widenLevel(e.green), widenLevel(e.blue));
    }
    palette_ = fb.palette;
    coloursFormat_ = format->format;
    return true;
}

void SdlVideo::collectChanges() {
    constexpr int kTile = DirtyTiles::kTileSize;
    changes_.clear();
    // Runs of changed tiles along each tile row; a run below one of the same columns in the
    // row above makes that rectangle taller.
    std::vector<std::size_t> above, here;
    for (int row = 0; row < DirtyTiles::kRows; ++row) {
        here.clear();
        for (int col = 0; col < DirtyTiles::kColumns;) {
            if (!changed_.tile(col, row)) {
                ++col;
                continue;
            }
            const int first = col;
            while (col < DirtyTiles::kColumns && changed_.tile(col, row)) ++col;
            const SDL_Rect run{first * kTile, row * kTile, (col - first) * kTile, kTile};
            const auto taller = std::find_if(above.begin(), above.end(), [&](std::size_t i) {
                return changes_[i].x == run.x && changes_[i].w == run.w;
            });
            if (taller != above.end()) {
                changes_[*taller].h += kTile;
                here.push_back(*taller);
            } else {
                here.push_back(changes_.size());
                changes_.push_back(run);
            }
        }
        std::swap(above, here);
    }
}

void SdlVideo::notShown() {
    // The copy of the picture already holds what was not shown; the next present, finding
    // no surface it drew into, draws everything.
    lastSurface_ = nullptr;
}

SDL_Point SdlVideo::drawnSize(const SDL_Surface* surface) const {
    SDL_Point size{surface->w, surface->h};
    if (const auto real = x11WindowSize(window_)) {
        size.x = std::min(size.x, real->x);
        size.y = std::min(size.y, real->y);
    }
    return size;
}

void SdlVideo::setOverlay(OverlayPicture overlay) {
    const auto unite = [this](const OverlayPicture& o) {
        if (o.empty()) return;
        const SDL_Rect r{o.x(), o.y(), o.width(), o.height()};
        if (SDL_RectEmpty(&overlayDirty_)) {
            overlayDirty_ = r;
        } else {
            SDL_UnionRect(&overlayDirty_, &r, &overlayDirty_);
        }
    };
    unite(overlay_);
    overlay_ = std::move(overlay);
    unite(overlay_);
    overlayTextureStale_ = true;
}

void SdlVideo::present(const Framebuffer& fb, bool whole) {
    // Taken at every present, whole or not, so that the copy is always the picture shown.
    changed_.take(fb.pixels);
    if (whole) changed_.markAll();
    if (!SDL_RectEmpty(&overlayDirty_)) {
        changed_.mark(overlayDirty_.x, overlayDirty_.y, overlayDirty_.w, overlayDirty_.h);
        overlayDirty_ = SDL_Rect{0, 0, 0, 0};
    }
    if (renderer_) {
        presentToRenderer(fb);
    } else {
        presentToSurface(fb);
    }
}

void SdlVideo::presentToSurface(const Framebuffer& fb) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return notShown();
    const SDL_Point size = drawnSize(s);
    const SDL_Rect pic = pictureRectIn(size.x, size.y);
    const bool whole = updateColours(fb, s->format) || changed_.all() || s != lastSurface_ ||
                       size.x != lastSize_.x || size.y != lastSize_.y ||
                       !SDL_RectEquals(&pic, &picture_);
    lastSurface_ = s;
    lastSize_ = size;
    picture_ = pic;
    const int scale = pic.w / kScreenWidth;
    hostRects_.clear();
    if (whole) {
        const SDL_Rect area{0, 0, size.x, size.y};
        SDL_FillRect(s, &area, SDL_MapRGB(s->format, 0, 0, 0));
        hostRects_.push_back(area);
        changes_.assign(1, SDL_Rect{0, 0, kScreenWidth, kScreenHeight});
    } else if (scale == 0) {
        hostRects_.push_back(pic);
    } else {
        collectChanges();
        for (const SDL_Rect& r : changes_)
            hostRects_.push_back(
                {pic.x + r.x * scale, pic.y + r.y * scale, r.w * scale, r.h * scale});
    }
    if (hostRects_.empty()) return;
    // The overlay goes over whatever of the picture was drawn again beneath it.
    const SDL_Rect covered{overlay_.x(), overlay_.y(), overlay_.width(), overlay_.height()};
    const bool overlayDrawn =
        !overlay_.empty() && (whole || scale == 0 ||
                              std::any_of(changes_.begin(), changes_.end(), [&](const SDL_Rect& r) {
                                  return SDL_HasIntersection(&r, &covered);
                              }));
    if (overlayDrawn && !whole && scale != 0) hostRects_.push_back(overlayWindowRect(pic));
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return notShown();
    if (scale == 0) {
        shrinkInto(s, fb, colours_, pic);
    } else {
        for (const SDL_Rect& r : changes_) scaleInto(s, fb, colours_, pic, scale, r);
    }
    if (overlayDrawn) paintOverlay(s, pic);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_UpdateWindowSurfaceRects(window_, hostRects_.data(), static_cast<int>(hostRects_.size()));
}

void SdlVideo::presentToRenderer(const Framebuffer& fb) {
    if (updateColours(fb, argbFormat_) || changed_.all()) {
        changes_.assign(1, SDL_Rect{0, 0, kScreenWidth, kScreenHeight});
    } else {
        collectChanges();
    }
    for (const SDL_Rect& r : changes_) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, &r, &pixels, &pitch) != 0) continue;
        for (int y = 0; y < r.h; ++y) {
            auto* out = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
            const std::uint8_t* in = fb.pixels.data() + (r.y + y) * kScreenWidth + r.x;
            for (int x = 0; x < r.w; ++x) out[x] = colours_[in[x]];
        }
        SDL_UnlockTexture(texture_);
    }
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
        w = kScreenWidth;
        h = kScreenHeight;
    }
    picture_ = pictureRectIn(w, h);
    if (overlayTextureStale_) updateOverlayTexture();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &picture_);
    if (!overlay_.empty() && overlayTexture_)
        SDL_RenderCopy(renderer_, overlayTexture_, nullptr, &picture_);
    SDL_RenderPresent(renderer_);
}

SDL_Rect SdlVideo::overlayWindowRect(const SDL_Rect& pic) const {
    const int x0 = windowStart(overlay_.x(), pic.x, pic.w, kScreenWidth);
    const int y0 = windowStart(overlay_.y(), pic.y, pic.h, kScreenHeight);
    const int x1 = windowStart(overlay_.x() + overlay_.width(), pic.x, pic.w, kScreenWidth);
    const int y1 = windowStart(overlay_.y() + overlay_.height(), pic.y, pic.h, kScreenHeight);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Each window pixel shows the overlay's pixel at the picture pixel it falls on, as the picture
// itself is drawn (scaled whole, or shrunk).
void SdlVideo::paintOverlay(SDL_Surface* s, const SDL_Rect& pic) const {
    std::array<Uint32, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const auto& rgb = standardRgb()[i];
        colours[i] = SDL_MapRGB(s->format, rgb[0], rgb[1], rgb[2]);
    }
    const SDL_Rect w = overlayWindowRect(pic);
    auto* base = static_cast<std::uint8_t*>(s->pixels);
    for (int wy = w.y; wy < w.y + w.h; ++wy) {
        const int py = (wy - pic.y) * kScreenHeight / pic.h;
        auto* out = reinterpret_cast<Uint32*>(base + static_cast<std::ptrdiff_t>(wy) * s->pitch);
        for (int wx = w.x; wx < w.x + w.w; ++wx) {
            const int px = (wx - pic.x) * kScreenWidth / pic.w;
            if (overlay_.covers(px, py)) out[wx] = colours[overlay_.at(px, py)];
        }
    }
}

void SdlVideo::updateOverlayTexture() {
    overlayTextureStale_ = false;
    if (overlay_.empty()) return;
    if (!overlayTexture_) {
        overlayTexture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              kScreenWidth, kScreenHeight);
        if (!overlayTexture_) return;  // the picture shows without it
        SDL_SetTextureBlendMode(overlayTexture_, SDL_BLENDMODE_BLEND);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(overlayTexture_, nullptr, &pixels, &pitch) != 0) return;
    // A locked texture's old contents are undefined: every pixel is written, clear around the
    // box.
    for (int y = 0; y < kScreenHeight; ++y) {
        auto* out = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < kScreenWidth; ++x) {
            if (!overlay_.covers(x, y)) {
                out[x] = 0;
                continue;
            }
            const auto& rgb = standardRgb()[overlay_.at(x, y)];
            out[x] = 0xFF000000u | Uint32{rgb[0]} << 16 | Uint32{rgb[1]} << 8 | rgb[2];
        }
    }
    SDL_UnlockTexture(overlayTexture_);
}

}  // namespace korv
