// A window session on SDL's offscreen driver, fed with pushed key events as a player's
// keyboard would send them, recorded and then replayed headless by the program: the replay
// ends on the window's last screen.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/run_game.h"
#include "hosts/journal/headless_replay_check.h"
#include "hosts/journal/journal.h"
#include "hosts/journal/recording_backend.h"
#include "hosts/sdl/sdl_backend.h"
#include "hosts/shared/screen_dumps.h"
#include "platform/cp866.h"
#include "platform/fatal_error.h"
#include "screens.h"
#include "state/game.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// Pushes SDL events at fixed times after the first turn, then closes the window.
class PushedEvents : public Backend {
  public:
    struct Step {
        double at;  // seconds after the first turn
        std::function<void()> push;
    };
    PushedEvents(Backend& window, std::vector<Step> steps)
        : window_(window), steps_(std::move(steps)) {}

    double secondsSinceMidnight() override { return window_.secondsSinceMidnight(); }
    void turn(HostView& view, bool idle) override {
        const auto now = std::chrono::steady_clock::now();
        if (!started_) start_ = now, started_ = true;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        while (next_ < steps_.size() && steps_[next_].at <= elapsed) steps_[next_++].push();
        window_.turn(view, idle);
    }

  private:
    Backend& window_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool started_ = false;
    std::chrono::steady_clock::time_point start_;
};

void pushKey(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&e);
}

void pushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

TEST(WindowReplay, AWindowSessionReplayedHeadlessEndsOnTheSameScreen) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GameDir window;
    // No frame pacing: the banner takes no time and the battle starts about 2 s in.
    window.write("setup.ini", utf8ToCp866("Максимальное кол-во звезд:  750\r\nЗадержка:  0\r\n"));
    const fs::path journal = window.path() / "journal.txt";
    {
        std::unique_ptr<Backend> sdl;
        try {
            sdl = makeSdlBackend(WindowOptions{false, 1, window.path()});
        } catch (const FatalError& e) {
            GTEST_SKIP() << "no offscreen window: " << e.what();
        }
        const auto key = [](SDL_Scancode code, bool down) { return [=] { pushKey(code, down); }; };
        PushedEvents player(*sdl, {{3.0, key(SDL_SCANCODE_RIGHT, true)},
                                   {3.3, key(SDL_SCANCODE_RIGHT, false)},
                                   {3.4, key(SDL_SCANCODE_LCTRL, true)},
                                   {3.8, key(SDL_SCANCODE_LCTRL, false)},
                                   {3.9, key(SDL_SCANCODE_2, true)},
                                   {3.95, key(SDL_SCANCODE_2, false)},
                                   {4.0, key(SDL_SCANCODE_LEFT, true)},
                                   {4.1, key(SDL_SCANCODE_LCTRL, true)},
                                   {4.5, key(SDL_SCANCODE_LCTRL, false)},
                                   {4.6, pushQuit}});
        std::FILE* out = std::fopen(journal.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        Journal head;
        head.gameVersion = "test";
        head.battle = 1;
        head.files = readChangeableFiles(FileChannels(window.path()));
        {
            RecordingBackend recorder(
                player,
                {out, "journal.txt", window.path(), [](const std::string& m) { FAIL() << m; }},
                head);
            ScreenServices services(recorder, window.path());
            Game game(services, StartOptions{1});
            EXPECT_THROW(runGame(game), QuitRequest);
            EXPECT_TRUE(recorder.complete());
            saveScreenshot(services.framebuffer(), window.path() / "window.png");
        }
        std::fclose(out);
    }
    const std::string text = readFile(journal);
    // The battle was flown and fired: Right (77) and Ctrl (29) reached the game.
    EXPECT_NE(text.find(" s 77\n"), std::string::npos);
    EXPECT_NE(text.find(" s 29\n"), std::string::npos);

    expectHeadlessReplayEndsAsTheWindow(journal, window, "other");
}

}  // namespace
}  // namespace korv::test
