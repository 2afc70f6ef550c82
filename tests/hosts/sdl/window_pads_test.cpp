// The window backend's gamepads: SDL's virtual joystick as a player's pad on the offscreen
// video driver, plugged in and pulled out while the backend takes its turns.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "hosts/sdl/sdl_backend.h"
#include "platform/fatal_error.h"
#include "support/host_view_parts.h"
#include "support/virtual_pad.h"

namespace korv {
namespace {

using namespace std::string_literals;
using test::VirtualPad;

class WindowPads : public ::testing::Test, protected test::HostViewParts {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The offscreen window never has the focus, without which SDL drops a pad's presses.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        try {
            backend_ = makeSdlBackend(WindowOptions{});
        } catch (const FatalError& e) {
            GTEST_SKIP() << "no offscreen window: " << e.what();
        }
    }
    // A few turns, as a battle gives them: the game reads the latch before each when asked.
    void turns(int n = 3, bool battle = false) {
        for (int i = 0; i < n; ++i) {
            if (battle) keyboard_.readScanCode();
            backend_->turn(view_, true);
        }
    }
    std::unique_ptr<VirtualPad> attach(const char* name = "Test Pad") {
        auto pad = std::make_unique<VirtualPad>(name);
        if (!pad->attached()) return nullptr;
        turns();
        return pad;
    }
    std::string typed() {
        std::string all;
        for (std::string k = keyboard_.readKey(); !k.empty(); k = keyboard_.readKey()) all += k;
        return all;
    }
    // The one window there is: its id counts up through the process's windows.
    static std::string title() {
        for (Uint32 id = 1; id < 1000; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id)) return SDL_GetWindowTitle(w);
        return {};
    }

    std::unique_ptr<Backend> backend_;
};

#define ATTACH_OR_SKIP(pad, ...)    \
    auto pad = attach(__VA_ARGS__); \
    if (!pad) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError()

TEST_F(WindowPads, APadPluggedInAndPulledOutIsNamedInTheTitle) {
    ATTACH_OR_SKIP(pad, "Test Pad");
    EXPECT_NE(title().find("геймпад 1 подключён"), std::string::npos) << title();
    pad->detach();
    turns();
    EXPECT_NE(title().find("геймпад 1 отключён"), std::string::npos) << title();
}

TEST_F(WindowPads, InMenusTheDpadChoosesAndAConfirmsAndBGoesBack) {
    ATTACH_OR_SKIP(pad);
    typed();
    const struct {
        SDL_GameControllerButton button;
        std::string typed;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "\0\x50"s},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "\0\x48"s},
        {SDL_CONTROLLER_BUTTON_A, "\r"},
        {SDL_CONTROLLER_BUTTON_B, "\x1B"},
        {SDL_CONTROLLER_BUTTON_X, ""},  // the HQ's digits stay on the keyboard
    };
    for (const auto& c : cases) {
        pad->button(c.button, true);
        turns();
        pad->button(c.button, false);
        turns();
        EXPECT_EQ(typed(), c.typed) << "button " << c.button;
    }
}

TEST_F(WindowPads, InABattleTheTriggerFiresUntilThePadIsPulledOut) {
    ATTACH_OR_SKIP(pad);
    turns(3, true);
    pad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    turns(3, true);
    EXPECT_EQ(keyboard_.scanCode(), 29);
    turns(10, true);
    EXPECT_EQ(keyboard_.scanCode(), 29) << "held, the fire goes on";
    EXPECT_EQ(typed(), "") << "Ctrl types nothing";
    pad->detach();
    turns(3, true);
    EXPECT_EQ(keyboard_.scanCode(), 29 + 128) << "pulled out, the fire stops";
}

TEST_F(WindowPads, TheSticksDeadZoneAndHysteresisThroughSdl) {
    ATTACH_OR_SKIP(pad);
    // SDL's axis runs to 32767: pressed from 16384 (half way), let go below 9830 (0.3).
    const struct {
        int x;
        std::uint8_t latch;
    } steps[] = {
        {0, 0},      {16000, 0},   {16500, 77},  {10000, 77}, {9900, 77},
        {9700, 205}, {16000, 205}, {-16500, 75}, {-9900, 75}, {-9000, 203},
    };
    turns(3, true);
    for (const auto& s : steps) {
        pad->axis(SDL_CONTROLLER_AXIS_LEFTX, s.x);
        turns(3, true);
        EXPECT_EQ(keyboard_.scanCode(), s.latch) << "stick at " << s.x;
    }
}

TEST_F(WindowPads, InTheDuelTheSecondPadsStickAndButtonsAreTheMouse) {
    ATTACH_OR_SKIP(first, "First Pad");
    ATTACH_OR_SKIP(second, "Second Pad");
    backend_->setMouseCaptured(true);
    const int x = mouse_.read().x;
    second->axis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    first->button(SDL_CONTROLLER_BUTTON_A, true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) turns(1, true);
    // 240 pixels a second at full push by default: some 70 in the 0.3 s.
    EXPECT_LT(mouse_.read().x, x - 40);
    EXPECT_GT(mouse_.read().x, x - 120);
    EXPECT_EQ(keyboard_.scanCode(), 29) << "the first pad fires the bottom ship";
    EXPECT_EQ(mouse_.read().buttons, 0);
    second->button(SDL_CONTROLLER_BUTTON_A, true);
    turns(3, true);
    EXPECT_EQ(mouse_.read().buttons, 1);
    second->axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    turns(3, true);
    EXPECT_EQ(mouse_.read().buttons, 3);
    second->detach();
    turns(3, true);
    EXPECT_EQ(mouse_.read().buttons, 0) << "pulled out, its buttons are let go";
    EXPECT_EQ(keyboard_.scanCode(), 29);
}

}  // namespace
}  // namespace korv
