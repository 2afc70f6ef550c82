// What a peer's session says over the picture, in the window: each stage drawn over the
// scaled picture in the game's font and colours, windowed and fullscreen, the picture around
// it and the game's framebuffer untouched; a drawing under it stays under it, and a smaller
// overlay or none gives back every pixel the last one covered.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/net/peer/peer_overlay.h"
#include "hosts/sdl/sdl_backend.h"
#include "hosts/sdl/sdl_video.h"
#include "hosts/shared/overlay_picture.h"
#include "hosts/shared/png_writer.h"
#include "platform/cp866.h"
#include "platform/drawing.h"
#include "support/heap_in_use.h"
#include "support/host_view_parts.h"

namespace korv {
namespace {

using namespace std::chrono_literals;

SDL_Window* theWindow() {
    for (Uint32 id = 1; id < 10000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// What the window shows, as 32-bit pixels: its surface where the picture is scaled into it,
// or what its renderer drew.
struct Shown {
    SDL_Surface* surface = nullptr;
    bool owned = false;
    explicit Shown(SDL_Window* window) {
        if (SDL_Renderer* r = SDL_GetRenderer(window)) {
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(r, &w, &h);
            surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            owned = true;
            if (surface && SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                                surface->pixels, surface->pitch) != 0) {
                SDL_FreeSurface(surface);
                surface = nullptr;
            }
        } else {
            surface = SDL_GetWindowSurface(window);
        }
    }
    ~Shown() {
        if (owned && surface) SDL_FreeSurface(surface);
    }
};

// The window pixels that differ from the framebuffer scaled to the picture's place, with
// `overlay` over it and black around; -1 when the window cannot be read.
int wrongPixels(SDL_Window* window, const Framebuffer& fb, const OverlayPicture& overlay) {
    const Shown shown(window);
    SDL_Surface* s = shown.surface;
    if (!s || s->format->BytesPerPixel != 4) return -1;
    const SDL_Rect pic = pictureRectIn(s->w, s->h);
    const int scale = pic.w / kScreenWidth;
    int wrong = 0;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint32 expected = SDL_MapRGB(s->format, 0, 0, 0);
            if (x >= pic.x && x < pic.x + pic.w && y >= pic.y && y < pic.y + pic.h) {
                const int px = (x - pic.x) / scale, py = (y - pic.y) / scale;
                if (overlay.covers(px, py)) {
                    const auto& rgb = standardRgb()[overlay.at(px, py)];
                    expected = SDL_MapRGB(s->format, rgb[0], rgb[1], rgb[2]);
                } else {
                    const PaletteEntry& e = fb.palette[fb.at(px, py)];
                    expected = SDL_MapRGB(s->format, widenLevel(e.red), widenLevel(e.green),
                                          widenLevel(e.blue));
                }
            }
            wrong += (row[x] & 0xFFFFFF) != (expected & 0xFFFFFF);
        }
    }
    return wrong;
}

struct Stage {
    const char* what;
    SessionOverlay overlay;
};

std::vector<Stage> stages() {
    const std::string host = "127.0.0.1:31866";
    return {
        {"connecting", peerOverlay({PeerStage::Kind::Connecting, host})},
        {"catching up", peerOverlay({PeerStage::Kind::CatchingUp, host, 42})},
        {"waiting for the host", peerOverlay({PeerStage::Kind::Following, host, 100, 3s})},
        {"the connection lost",
         peerEndOverlay(PeerEnd::LinkLost, "the connection to the host at " + host +
                                               " was lost (nothing heard for 8 s)")},
        {"the host ended", peerEndOverlay(PeerEnd::HostEnded, "the host ended the session")},
        {"refused", peerEndOverlay(PeerEnd::JoinFailed,
                                   "the host refused this peer: a player is already joined")},
    };
}

// The window scales the picture into its surface itself, or hands it to a renderer as a
// texture, with the overlay in a texture of its own.
class SessionOverlayInTheWindow : public ::testing::TestWithParam<const char*>,
                                  protected test::HostViewParts {
  protected:
    void SetUp() override {
#ifdef KORV_ASAN_HEAP
        // The offscreen driver's GL is Mesa's software rasteriser, whose JIT registers its
        // code with the unwinder while holding the unwinder's lock; the sanitizer's full
        // stacks on every allocation (as the window tests keep them) then wait for that lock
        // for ever. The release suite covers this path.
        if (std::string(GetParam()) == "opengl")
            GTEST_SKIP() << "the GL path deadlocks the sanitizer's unwinder in Mesa's JIT";
#endif
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, GetParam());
        const auto standard = standardColours();
        std::copy(standard.begin(), standard.end(), fb_.palette.begin());
        text_.locate(14, 20);
        text_.print("Н а ч а т ь   и г р у"_cp, false);
        fillBox(fb_, 100, 180, 540, 300, 2);
        drawLine(fb_, 0, 240, 639, 240, 14);
        backend_ = makeSdlBackend(WindowOptions{false, 2, "."});
        window_ = theWindow();
    }
    void TearDown() override {
        backend_.reset();
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
    // Turns until the display's pace has let the window present what is pending.
    void show() {
        for (int i = 0; i < 4; ++i) {
            backend_->turn(view_, true);
            std::this_thread::sleep_for(20ms);
        }
    }
    // Shows `overlay` and checks the window against the framebuffer with it over it.
    void expectShown(const SessionOverlay& overlay, const std::string& what) {
        const Framebuffer before = fb_;
        backend_->showSessionOverlay(overlay);
        show();
        EXPECT_EQ(wrongPixels(window_, fb_, OverlayPicture(overlay)), 0) << what;
        EXPECT_EQ(fb_.pixels, before.pixels) << what << ": the game's picture changed";
        EXPECT_EQ(fb_.palette, before.palette) << what;
    }

    std::unique_ptr<Backend> backend_;
    SDL_Window* window_ = nullptr;
};

TEST_P(SessionOverlayInTheWindow, EachStageShowsOverThePictureWindowedAndFullscreen) {
    ASSERT_NE(window_, nullptr);
    for (const bool fullscreen : {false, true}) {
        SCOPED_TRACE(fullscreen ? "fullscreen" : "windowed");
        if (fullscreen) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        show();
        // Each after the other: what the last one covered and this one does not comes back.
        for (const Stage& stage : stages()) {
            ASSERT_TRUE(stage.overlay.shown()) << stage.what;
            expectShown(stage.overlay, stage.what);
        }
        expectShown({}, "cleared");
    }
}

TEST_P(SessionOverlayInTheWindow, ADrawingUnderItStaysUnderIt) {
    ASSERT_NE(window_, nullptr);
    const SessionOverlay waiting = stages()[2].overlay;
    expectShown(waiting, "waiting");
    // The game goes on drawing, across the box and beside it.
    fillBox(fb_, 60, 200, 580, 260, 5);
    drawLine(fb_, 0, 0, 639, 479, 15);
    show();
    EXPECT_EQ(wrongPixels(window_, fb_, OverlayPicture(waiting)), 0);
    expectShown({}, "cleared");
}

INSTANTIATE_TEST_SUITE_P(Paths, SessionOverlayInTheWindow, ::testing::Values("software", "opengl"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == 's' ? "Surface" : "Renderer");
                         });

}  // namespace
}  // namespace korv
