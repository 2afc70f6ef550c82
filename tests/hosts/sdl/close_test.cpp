// Closing the window ends the run cleanly in every phase of the game, however often: a close
// is a QuitRequest (exit status 0), never an error. Run under a real X display as well
// (SDL_VIDEODRIVER=x11), where a close once met the X server's BadWindow and ended the
// program with status 1.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "hosts/sdl/sdl_backend.h"
#include "platform/cp866.h"
#include "platform/fatal_error.h"
#include "platform/screen_services.h"
#include "screens.h"
#include "state/game.h"
#include "support/case_names.h"
#include "support/scratch_directory.h"

namespace korv {
namespace {

using namespace std::chrono_literals;

struct Phase {
    const char* what;
    std::chrono::milliseconds after;  // from the start of the run
    int battle;                       // start straight in this battle, or 0
    int times;
    friend void PrintTo(const Phase& p, std::ostream* os) { *os << p.what; }
};

// The banner runs without frame pacing here: its colour steps pass at once, then its
// 2-second pause, the loading screen and the title menu follow.
const Phase kPhases[] = {
    {"before the first poll", 0ms, 0, 10},
    {"the banner's pause", 300ms, 0, 5},
    {"the title menu", 2600ms, 0, 1},
    {"a battle", 2600ms, 3, 1},
};

class ClosingTheWindow : public ::testing::TestWithParam<Phase> {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        dir_ = test::makeScratchDirectory("close");
        test::copyGameContent(dir_);
        std::ofstream(dir_ / "setup.ini", std::ios::binary)
            << std::string_view("Максимальное кол-во звезд:  750\r\nЗадержка:  0\r\n"_cp);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // An X server may still be letting the last window's connection go when the next one
    // opens in the same process; a player's program opens one window only.
    std::unique_ptr<Backend> openWindow() {
        for (int attempt = 0; attempt < 20; ++attempt) {
            try {
                return makeSdlBackend(WindowOptions{false, 1, dir_});
            } catch (const FatalError&) {
                std::this_thread::sleep_for(50ms);
            }
        }
        return nullptr;
    }

    std::filesystem::path dir_;
};

TEST_P(ClosingTheWindow, EndsTheRunWithAQuitRequestEveryTime) {
    const Phase& phase = GetParam();
    for (const Uint32 how : {Uint32{SDL_WINDOWEVENT}, Uint32{SDL_QUIT}}) {
        for (int i = 0; i < phase.times; ++i) {
            SCOPED_TRACE(testing::Message() << "close " << i << (how == SDL_QUIT ? " (quit)" : ""));
            std::unique_ptr<Backend> backend = openWindow();
            ASSERT_NE(backend, nullptr);
            ScreenServices services(*backend, dir_);
            Game game(services, StartOptions{phase.battle});
            SDL_Event close{};
            close.type = how;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            // The player's close comes from outside the game's thread, as the host's does,
            // while the game is wherever it is; a little later each time.
            std::thread player([&] {
                std::this_thread::sleep_for(phase.after + std::chrono::milliseconds(7 * i));
                SDL_PushEvent(&close);
            });
            EXPECT_THROW(runGame(game), QuitRequest);
            player.join();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(InEachPhase, ClosingTheWindow, ::testing::ValuesIn(kPhases),
                         test::PrintedCaseName());

}  // namespace
}  // namespace korv
