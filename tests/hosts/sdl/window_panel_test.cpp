// The online panel in the window, on SDL's offscreen driver with pushed events: while it is
// open the game sees no key and no text, it holds a game that would be held without focus, and
// what it starts ends the run with the session's options.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hosts/sdl/sdl_backend.h"
#include "hosts/shared/online_panel.h"
#include "platform/fatal_error.h"
#include "support/host_view_parts.h"

namespace korv {
namespace {

using namespace std::chrono_literals;

class AllowingServices final : public PanelServices {
  public:
    std::optional<std::string> refusal(const std::vector<std::string>&) override {
        return std::nullopt;
    }
    LobbySetting readLobby() override { return {}; }
    std::optional<std::string> saveLobby(const std::string&) override { return std::nullopt; }
    bool lobbyBuilt() const override { return false; }
    bool isSessionCode(const std::string&) const override { return false; }
    OpenSessions listSessions(const std::string&) override { return {}; }
    std::optional<JoinedSession> joinedSession() const override { return std::nullopt; }
};

class WindowPanel : public ::testing::Test, protected test::HostViewParts {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions options;
        options.scale = 1;
        options.screenshotDirectory = ::testing::TempDir();
        options.panel = std::make_shared<AllowingServices>();
        backend_ = makeSdlBackend(options);
    }
    static void push(Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void tap(SDL_Scancode code) {
        push(SDL_KEYDOWN, code);
        push(SDL_KEYUP, code);
    }
    static void pushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void turn() { backend_->turn(view_, true); }
    std::string typed() {
        std::string all;
        for (std::string k = keyboard_.readKey(); !k.empty(); k = keyboard_.readKey()) all += k;
        return all;
    }

    std::unique_ptr<Backend> backend_;
};

TEST_F(WindowPanel, TheOpenPanelTakesEveryKeyAndTheGameSeesNone) {
    tap(SDL_SCANCODE_F9);
    tap(SDL_SCANCODE_A);
    pushText("a");
    tap(SDL_SCANCODE_DOWN);
    push(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);  // closes the panel; its release is the panel's too
    turn();
    push(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    turn();
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(keyboard_.scanCode(), 0);
    // Closed, the game has its keys back.
    tap(SDL_SCANCODE_A);
    pushText("a");
    turn();
    EXPECT_EQ(typed(), "a");
}

TEST_F(WindowPanel, AKeyHeldAsThePanelOpensIsLetGo) {
    push(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
    turn();
    EXPECT_EQ(keyboard_.readScanCode(), 75);  // the game has seen it held
    tap(SDL_SCANCODE_F9);
    turn();
    EXPECT_EQ(keyboard_.scanCode(), 75 + 128);
}

TEST_F(WindowPanel, TheGameStandsStillWhileThePanelIsOpen) {
    tap(SDL_SCANCODE_F9);
    turn();
    const double held = backend_->secondsSinceMidnight();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(backend_->secondsSinceMidnight(), held);
    tap(SDL_SCANCODE_F9);
    turn();
    std::this_thread::sleep_for(20ms);
    EXPECT_GT(backend_->secondsSinceMidnight(), held);
}

TEST_F(WindowPanel, HostingEndsTheRunWithTheSessionsOptions) {
    tap(SDL_SCANCODE_F9);
    for (int i = 0; i < 5; ++i) tap(SDL_SCANCODE_BACKSPACE);
    pushText("4000");
    tap(SDL_SCANCODE_RETURN);
    try {
        turn();
        FAIL() << "no session started";
    } catch (const SessionChange& change) {
        EXPECT_EQ(change.arguments(), (std::vector<std::string>{"--host", "4000"}));
    }
}

TEST_F(WindowPanel, TheDuelsMouseStandsStillUnderThePanel) {
    backend_->setMouseCaptured(true);
    tap(SDL_SCANCODE_F9);
    turn();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 25;
    SDL_PushEvent(&motion);  // an ignored kind of event is not queued at all
    turn();
    EXPECT_EQ(mouse_.read().x, 320);
    tap(SDL_SCANCODE_F9);
    turn();
    SDL_PushEvent(&motion);
    turn();
    EXPECT_EQ(mouse_.read().x, 345);
}

TEST_F(WindowPanel, AClickOnARowOfThePanelActsOnIt) {
    tap(SDL_SCANCODE_F9);
    turn();  // presented: the picture's place in the window is known
    AllowingServices services;
    OnlinePanel shown(services);
    shown.open();
    const OverlayPicture picture(shown.rows(), OnlinePanel::kColumns);
    // The rows' middles: the choices start below the heading and a blank row.
    const auto clickRow = [&](int row) {
        SDL_Event click{};
        click.type = SDL_MOUSEBUTTONDOWN;
        click.button.button = SDL_BUTTON_LEFT;
        click.button.x = picture.x() + 40;
        click.button.y = picture.y() + 8 + 16 * row + 8;
        ASSERT_EQ(SDL_PushEvent(&click), 1);
    };
    clickRow(0);  // the heading: nothing
    clickRow(4);  // join, with no address yet: the address's row is chosen
    pushText("10.0.0.5");
    turn();
    clickRow(5);  // watch
    try {
        turn();
        FAIL() << "no session started";
    } catch (const SessionChange& change) {
        EXPECT_EQ(change.arguments(), (std::vector<std::string>{"--watch", "10.0.0.5"}));
    }
}

}  // namespace
}  // namespace korv
