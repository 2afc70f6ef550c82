// What the window shows: the picture the game drew, reaching the window without polls, at
// whole-number scales after toggles and resizes, and the same after many partial presents as
// after a whole one. The window draws into its surface here (SDL's software path), which the
// tests read back and compare with the framebuffer scaled.

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "battle/mission_loop.h"
#include "battle/practice.h"
#include "hosts/headless/headless_backend.h"
#include "hosts/sdl/sdl_backend.h"
#include "hosts/sdl/sdl_video.h"
#include "hosts/shared/png_writer.h"
#include "platform/cp866.h"
#include "platform/drawing.h"
#include "platform/screen_services.h"
#include "state/game.h"
#include "support/host_view_parts.h"
#include "support/real_pictures.h"

namespace korv {
namespace {

using namespace std::chrono_literals;

// Tries the window ids upwards from 1 and returns the first that is live, so it finds the right
// window only while a single one is open. SDL counts the ids on for new windows, so those of
// windows already destroyed are passed over.
SDL_Window* theWindow() {
    for (Uint32 id = 1; id < 10000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// Counts the window pixels that differ from the framebuffer scaled into `pic`, black around.
int wrongPixels(SDL_Window* window, const Framebuffer& fb, const SDL_Rect& pic) {
    // The surface is asked for at each call, because SDL makes the old one invalid when the window
    // is resized. A missing surface or one without 4-byte pixels gives -1, which can't pass for a
    // count of 0.
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s || s->format->BytesPerPixel != 4) return -1;
    // The division is whole, so `pic` must be at least kScreenWidth wide; a narrower one would
    // give scale 0 and a division by zero below.
    const int scale = pic.w / kScreenWidth;
    int wrong = 0;
    for (int y = 0; y < s->h; ++y) {
        // The pitch counts bytes and may exceed the width of the pixels, so the row is found in
        // bytes before the cast.
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint32 expected = SDL_MapRGB(s->format, 0, 0, 0);
            if (x >= pic.x && x < pic.x + pic.w && y >= pic.y && y < pic.y + pic.h) {
                // With a picture at (10, 20) and scale 2, window pixel (13, 25) is 3 and 5 into
                // the picture and must show framebuffer pixel (1, 2).
                const PaletteEntry& e = fb.palette[fb.at((x - pic.x) / scale, (y - pic.y) / scale)];
                expected = SDL_MapRGB(s->format, widenLevel(e.red), widenLevel(e.green),
                                      widenLevel(e.blue));
            }
            // The top byte is left out, as it holds no colour in the usual 32-bit window formats.
            wrong += (row[x] & 0xFFFFFF) != (expected & 0xFFFFFF);
        }
    }
    return wrong;
}

// The seed changes the box's colour and the bar's length, so that a picture left over from the
// step before is counted as wrong: seed 3 gives colour 11 and a bar ending at x 261, seed 4 gives
// colour 8 and an end at 291.
void drawSomething(Framebuffer& fb, TextGrid& text, int seed) {
    text.locate(8, 24);
    text.print("Идет загрузка"_cp, false);
    drawBox(fb, 199, 129, 441, 281, 8 + seed % 4);
    fillBox(fb, 171, 311, 171 + 30 * (seed % 10), 339, 9);
    drawLine(fb, 0, 50, 0, 100, 15);
}

class PresentedPicture : public ::testing::Test, protected test::HostViewParts {
  protected:
    void SetUp() override {
        // The last argument 0 leaves a driver already chosen in the environment as it is.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The hint has to stand before open() makes the window; it sends the drawing into the
        // surface that wrongPixels reads.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        const auto standard = standardColours();
        std::copy(standard.begin(), standard.end(), fb_.palette.begin());
    }
    void TearDown() override {
        backend_.reset();
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
    void open(int scale) {
        // The old backend goes first: assigned over, it would live until the new one was made, and
        // theWindow() could return the window about to be destroyed.
        backend_.reset();
        backend_ = makeSdlBackend(WindowOptions{false, scale, "."});
        window_ = theWindow();
        ASSERT_NE(window_, nullptr);
    }
    // The place the picture should have in the window's surface as it now is.
    SDL_Rect expectedPicture() {
        const SDL_Surface* s = SDL_GetWindowSurface(window_);
        return pictureRectIn(s->w, s->h);
    }
    void turn() { backend_->turn(view_, true); }

    std::unique_ptr<Backend> backend_;
    SDL_Window* window_ = nullptr;
};

TEST_F(PresentedPicture, DrawingWithoutPollsReachesTheWindow) {
    open(1);
    // The watch tells the backend of drawing made between turns; the loop below makes no turn, so
    // the window can learn of the changes in no other way.
    fb_.watch = backend_->drawWatch();
    ASSERT_NE(fb_.watch, nullptr);
    turn();  // the last poll, as the banner's pause makes before the loading screen
    for (int step = 0; step < 5; ++step) {
        // Drawing only, the way start-up draws the loading screen and loads the pictures;
        // the pause lets the display's pace come round.
        drawSomething(fb_, text_, step);
        std::this_thread::sleep_for(60ms);
        // This line is the drawing that comes after the pause, so by the time it returns the
        // window must show both it and all that drawSomething drew before the pause.
        drawLine(fb_, 639, 50, 639, 100, 10 + step);
        EXPECT_EQ(wrongPixels(window_, fb_, expectedPicture()), 0) << "step " << step;
    }
    // The watch belongs to the backend, which TearDown destroys while the framebuffer lives on, so
    // the pointer is taken out first.
    fb_.watch = nullptr;
}

TEST_F(PresentedPicture, FullscreenTogglesAndResizesGiveWholeScalesWithCentredBorders) {
    open(1);
    struct Step {
        const char* what;
        void (*act)(SDL_Window*);
    };
    // The steps build on each other: each acts on the window as the step before left it, so the
    // resize in fullscreen and the return from it are tried in that order.
    const Step steps[] = {
        {"the opened window", [](SDL_Window*) {}},
        {"fullscreen",
         [](SDL_Window*) {
             // Alt+Enter goes through the event queue as a player's key would, and takes effect
             // when the window next polls; the other steps call SDL directly.
             SDL_Event e{};
             e.type = SDL_KEYDOWN;
             e.key.keysym.scancode = SDL_SCANCODE_RETURN;
             e.key.keysym.mod = KMOD_LALT;
             SDL_PushEvent(&e);
         }},
        {"resized while fullscreen", [](SDL_Window* w) { SDL_SetWindowSize(w, 1500, 1000); }},
        {"windowed again", [](SDL_Window* w) { SDL_SetWindowFullscreen(w, 0); }},
        {"resized to twice and a bit", [](SDL_Window* w) { SDL_SetWindowSize(w, 1300, 1000); }},
        {"resized below the picture", [](SDL_Window* w) { SDL_SetWindowSize(w, 400, 400); }},
    };
    int seed = 0;
    for (const Step& s : steps) {
        s.act(window_);
        drawSomething(fb_, text_, ++seed);
        // A drawing made long after the last poll may have been shown at once, half done;
        // the rest follows at the display's pace.
        std::this_thread::sleep_for(40ms);
        turn();
        const SDL_Rect pic = expectedPicture();
        // A picture narrower than the game's screen has no whole scale to check or to compare by,
        // so the smallest window is held only to the centring below.
        if (pic.w >= kScreenWidth) {
            EXPECT_EQ(pic.w % kScreenWidth, 0) << s.what;
            EXPECT_EQ(wrongPixels(window_, fb_, pic), 0) << s.what;
        }
        const SDL_Surface* surface = SDL_GetWindowSurface(window_);
        EXPECT_EQ(pic.x, (surface->w - pic.w) / 2) << s.what;
        EXPECT_EQ(pic.y, (surface->h - pic.h) / 2) << s.what;
    }
}

TEST_F(PresentedPicture, AFatalErrorKeepsItsScreenUntilAKeyOrAClose) {
    struct Ending {
        const char* what;
        SDL_Event event;
    };
    // The repeat flag is what tells a fresh press from the repeats SDL sends for a key held down.
    const auto key = [](SDL_Scancode code, Uint8 repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat;
        return e;
    };
    const auto window = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const Ending endings[] = {
        {"a key", key(SDL_SCANCODE_SPACE, 0)},
        {"the window closed", window(SDL_WINDOWEVENT_CLOSE)},
        {"the program asked to quit", quit},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        open(2);
        drawSomething(fb_, text_, 3);
        text_.locate(20, 1);
        text_.print("Ошибка открытия файла PCX gorvin.shp"_cp, true);
        // A key typed before the error, and the repeat of a held one, do not end it.
        SDL_Event early = key(SDL_SCANCODE_RETURN, 0);
        SDL_PushEvent(&early);
        // Both threads use this flag, hence the atomic; the other results are written by the
        // player thread and read only after the join.
        std::atomic<bool> returned{false};
        bool returnedEarly = true;
        int wrongWhileShown = -1;
        std::string titleWhileShown;
        // showFatalError keeps this thread until the screen is ended, so a second thread plays the
        // player. It sends a key repeat at 150 ms and looks at 300 ms whether the call is still
        // waiting, which shows that neither the early key nor the repeat ended it. Only then does
        // it push the real ending, without which the call would not return.
        std::thread player([&] {
            std::this_thread::sleep_for(150ms);
            SDL_Event repeat = key(SDL_SCANCODE_A, 1);
            SDL_PushEvent(&repeat);
            std::this_thread::sleep_for(150ms);
            returnedEarly = returned.load();
            titleWhileShown = SDL_GetWindowTitle(window_);
            SDL_Event e = ending.event;
            SDL_PushEvent(&e);
        });
        backend_->showFatalError(view_, "cannot load the ship picture gorvin.shp");
        returned = true;
        player.join();
        // The pixels are read once the call has returned and the player thread has ended, so the
        // error screen must still be in the surface at that point.
        wrongWhileShown = wrongPixels(window_, fb_, expectedPicture());
        EXPECT_FALSE(returnedEarly);
        EXPECT_NE(titleWhileShown.find("gorvin.shp"), std::string::npos) << titleWhileShown;
        EXPECT_EQ(wrongWhileShown, 0);
    }
}

TEST(PictureRect, IsTheLargestWholeScaleCentred) {
    struct Case {
        int w, h;
        SDL_Rect expected;
    };
    // The smaller of the two whole ratios decides: 1920x1080 holds 3 widths but 2 heights, so the
    // scale is 2 and the borders are (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 = 60. At 1279
    // one pixel is lacking for scale 2, and the odd border of 639 is halved down to 319. A window
    // narrower than 640 gets a reduced picture, here half size.
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {320, 60, 1280, 960}}, {1300, 1000, {10, 20, 1280, 960}},
        {1279, 2000, {319, 760, 640, 480}}, {320, 480, {0, 120, 320, 240}},
        {5120, 2880, {640, 0, 3840, 2880}},
    };
    for (const Case& c : cases) {
        const SDL_Rect r = pictureRectIn(c.w, c.h);
        EXPECT_TRUE(SDL_RectEquals(&r, &c.expected))
            << c.w << "x" << c.h << ": " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
}

// A battle played frame by frame, each frame presenting only what it changed.
TEST(PartialPresents, ShowTheSamePictureAsAWholePresentAfterBattleFrames) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // The game runs on the headless backend and draws into the framebuffer of its services; the
    // SdlVideo below only shows that framebuffer, so the test decides when each present happens.
    HeadlessBackend headless;
    ScreenServices services(headless, std::filesystem::temp_directory_path());
    services.setMode();
    Game game(services);
    if (!test::loadRealPictures(game)) GTEST_SKIP() << "the pictures are not built";
    game.settings.slowdown = 0;
    for (const int scale : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        SdlVideo video(false, scale);
        // wrongPixels reads the window's surface, so its count means something only if the video
        // draws there and not through a renderer.
        ASSERT_TRUE(video.drawsIntoTheSurface());
        preparePracticeBattle(game, 3);
        setUpBattle(game);
        Framebuffer& fb = services.framebuffer();
        // One whole present gives the later partial ones a complete picture to build on.
        video.present(fb, true);
        // Fire held, the ship going left and right: ships, shots, blasts and the panel change.
        constexpr std::uint8_t kCtrl = 29, kLeft = 75, kRight = 77;
        services.keyboard().press(kCtrl, "");
        for (int frame = 0; frame < 300; ++frame) {
            // The direction changes every 40 frames: right for frames 0 to 39, left for 40 to 79.
            // The key is down before the frame is played and let go after it, so each frame finds
            // it held.
            const std::uint8_t move = (frame / 40) % 2 ? kLeft : kRight;
            services.keyboard().press(move, "");
            if (battleFrame(game) != BattleOutcome::Continue) break;
            services.keyboard().release(move);
            video.present(fb, false);
            // A change that a partial present missed stays wrong in the window until something
            // redraws that place, so a look every 50 frames can catch errors from the frames
            // between.
            if (frame % 50 == 0) {
                ASSERT_EQ(wrongPixels(video.window(), fb, video.pictureRect()), 0)
                    << "frame " << frame;
            }
        }
        // A battle that ends early leaves the loop before its last frame is presented, so that
        // frame is shown here before the final comparison.
        video.present(fb, false);
        EXPECT_EQ(wrongPixels(video.window(), fb, video.pictureRect()), 0);
        // The keyboard outlives the round, so fire is let go before the next scale sets up its
        // battle.
        services.keyboard().release(kCtrl);
    }
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

// Small changes at the edges of the 16x16 tiles and of the picture, a change undone before
// the present, and a change of colours alone: each present shows exactly the picture.
TEST(PartialPresents, ShowEveryKindOfChange) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    struct Change {
        const char* what;
        void (*make)(Framebuffer&);
    };
    // The changes pile up in one framebuffer, and every comparison covers the whole window, so a
    // later one also shows whether earlier changes have stayed. Pixel (327, 479) lies in the tile
    // that spans x 320 to 335, away from its edges but on the picture's last row.
    const Change changes[] = {
        {"the first pixel", [](Framebuffer& fb) { fb.at(0, 0) = 14; }},
        {"the last pixel", [](Framebuffer& fb) { fb.at(639, 479) = 13; }},
        {"a tile's last pixel", [](Framebuffer& fb) { fb.at(15, 15) = 12; }},
        {"the next tile's first", [](Framebuffer& fb) { fb.at(16, 16) = 11; }},
        {"a last row's middle", [](Framebuffer& fb) { fb.at(327, 479) = 10; }},
        {"a line across tiles", [](Framebuffer& fb) { drawLine(fb, 3, 470, 630, 17, 9); }},
        {"a pixel set and set back",
         [](Framebuffer& fb) {
             const std::uint8_t was = fb.at(100, 100);
             fb.at(100, 100) = 15;
             fb.at(100, 100) = was;
         }},
        {"a colour alone",
         [](Framebuffer& fb) {
             // No pixel's number changes here, only what number 9 looks like; the line drawn
             // two... steps earlier has that colour, so a present that compared pixel numbers
             // alone would leave it in the old one.
             fb.palette[9] = {63, 0, 31};
         }},
        {"black made grey",
         [](Framebuffer& fb) {
             // Pixels of colour 0 must turn grey, while wrongPixels goes on expecting true black
             // outside the picture.
             fb.palette[0] = {21, 21, 21};
         }},
    };
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        // Each scale starts from a fresh framebuffer, since the changes alter both the pixels and
        // the palette.
        Framebuffer fb;
        const auto standard = standardColours();
        std::copy(standard.begin(), standard.end(), fb.palette.begin());
        SdlVideo video(false, scale);
        ASSERT_TRUE(video.drawsIntoTheSurface());
        fillBox(fb, 200, 200, 300, 260, 4);
        video.present(fb, true);
        for (const Change& c : changes) {
            c.make(fb);
            video.present(fb, false);
            EXPECT_EQ(wrongPixels(video.window(), fb, video.pictureRect()), 0) << c.what;
        }
    }
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

}  // namespace
}  // namespace korv
