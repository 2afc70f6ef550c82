// A whole window session played on virtual pads (SDL's virtual joystick on the offscreen
// driver), recorded, and replayed headless by the program: the menus walked, a duel with the
// second pad flying the top ship, a battle flown, fired with the held trigger, paused and left,
// a pad pulled out while firing. A pad only makes keys and mouse motion, so the replay needs
// nothing of pads and ends on the window's last screen.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/run_game.h"
#include "hosts/journal/headless_replay_check.h"
#include "hosts/journal/journal.h"
#include "hosts/journal/recording_backend.h"
#include "hosts/sdl/sdl_backend.h"
#include "hosts/shared/screen_dumps.h"
#include "platform/cp866.h"
#include "platform/fatal_error.h"
#include "screens.h"
#include "shell/shell_fixture.h"
#include "state/game.h"
#include "support/virtual_pad.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs steps in order on the window's turns, each once its condition holds and the step
// before it is a moment old (so that a press and its release are turns apart); a step whose
// condition does not come within kStuck fails the test and ends the run.
class PadDriver : public Backend {
  public:
    struct Step {
        std::string what;
        std::function<bool(HostView&)> when;
        std::function<void(HostView&)> act;
        double after = 0.15;  // seconds since the step before
    };
    static constexpr double kStuck = 20;

    explicit PadDriver(Backend& window) : window_(window) {}
    void add(Step s) { steps_.push_back(std::move(s)); }
    // Watches every turn, for counts that no single step sees.
    std::function<void(HostView&)> watch;

    double secondsSinceMidnight() override { return window_.secondsSinceMidnight(); }
    void setMouseCaptured(bool captured) override { window_.setMouseCaptured(captured); }
    DrawWatch* drawWatch() override { return window_.drawWatch(); }
    void turn(HostView& view, bool idle) override {
        const auto now = Clock::now();
        if (!started_) last_ = now, started_ = true;
        const double since = std::chrono::duration<double>(now - last_).count();
        if (next_ < steps_.size()) {
            Step& s = steps_[next_];
            if (since > kStuck) {
                ADD_FAILURE() << "stuck before: " << s.what << "\n" << dump(view.text);
                throw QuitRequest();
            }
            if (since >= s.after && (!s.when || s.when(view))) {
                s.act(view);
                ++next_;
                last_ = now;
            }
        } else {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        }
        window_.turn(view, idle);
        if (watch) watch(view);
    }
    bool done() const { return next_ == steps_.size(); }

  private:
    static std::string dump(const TextGrid& text) {
        std::string all;
        for (const std::string& row : KeySteps::dump(text)) all += cp866ToUtf8(row) + "\n";
        return all;
    }

    Backend& window_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool started_ = false;
    Clock::time_point last_;
};

bool shows(const HostView& v, int row, int column, std::string_view cp866) {
    return KeySteps::shows(v.text, {row, column, std::string(cp866)});
}

bool rowHas(const HostView& v, int row, std::string_view cp866) {
    return KeySteps::dump(v.text)[row - 1].find(cp866) != std::string::npos;
}

void pushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
}

constexpr std::string_view kMenu = "Н а ч а т ь   и г р у"_cp;
constexpr std::string_view kDuelPrompt = "Количество хелсов"_cp;
constexpr std::string_view kDuelScreen = "Первый игрок:"_cp;
constexpr std::string_view kHq = "1 - Выполнять задание..."_cp;
constexpr std::string_view kBattle = "Вы:"_cp;

class PadSession : public ::testing::Test {
  protected:
    using B = SDL_GameControllerButton;

    // A button pressed, then let go a moment later.
    void tap(const char* what, std::unique_ptr<VirtualPad>& pad, B button,
             std::function<bool(HostView&)> when = {}) {
        driver_->add({std::string(what) + " down", std::move(when),
                      [&pad, button](HostView&) { pad->button(button, true); }});
        driver_->add({std::string(what) + " up", {}, [&pad, button](HostView&) {
                          pad->button(button, false);
                      }});
    }
    void then(const char* what, std::function<void(HostView&)> act, double after = 0.15,
              std::function<bool(HostView&)> when = {}) {
        driver_->add({what, std::move(when), std::move(act), after});
    }

    std::unique_ptr<PadDriver> driver_;
    std::unique_ptr<VirtualPad> first_, second_;
    const Game* game_ = nullptr;
};

TEST_F(PadSession, APlayedOnPadsSessionReplaysHeadlessToTheSameScreen) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    GameDir window;
    window.write("setup.ini", utf8ToCp866("Максимальное кол-во звезд:  750\r\nЗадержка:  1\r\n"));
    const fs::path journal = window.path() / "journal.txt";
    std::unique_ptr<Backend> sdl;
    try {
        sdl = makeSdlBackend(WindowOptions{false, 1, window.path()});
    } catch (const FatalError& e) {
        GTEST_SKIP() << "no offscreen window: " << e.what();
    }
    first_ = std::make_unique<VirtualPad>("First Pad");
    if (!first_->attached()) GTEST_SKIP() << "no virtual joystick: " << first_->error();
    driver_ = std::make_unique<PadDriver>(*sdl);
    const auto battle = [this] { return game_->battle; };

    // The title menu walked to the duel: down twice, A.
    const auto menu = [](HostView& v) { return shows(v, 8, 33, kMenu); };
    tap("menu down", first_, SDL_CONTROLLER_BUTTON_DPAD_DOWN, menu);
    tap("menu down again", first_, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    tap("duel chosen", first_, SDL_CONTROLLER_BUTTON_A);
    // The hulls and the speed are typed; A is their Enter.
    const auto prompt = [](HostView& v) { return shows(v, 1, 1, kDuelPrompt); };
    then(
        "first hull", [](HostView&) { pushText("100"); }, 0.3, prompt);
    tap("first hull entered", first_, SDL_CONTROLLER_BUTTON_A);
    then(
        "second hull", [](HostView&) { pushText("100"); }, 0.3);
    tap("second hull entered", first_, SDL_CONTROLLER_BUTTON_A);
    then(
        "speed", [](HostView&) { pushText("4"); }, 0.3);
    tap("speed entered", first_, SDL_CONTROLLER_BUTTON_A);
    // The second pad, plugged in now, flies the top ship to its left bound and fires.
    then(
        "second pad plugged in",
        [this](HostView&) { second_ = std::make_unique<VirtualPad>("Second Pad"); }, 0.3,
        [](HostView& v) { return shows(v, 2, 2, kDuelScreen); });
    then(
        "top ship steered left",
        [this](HostView&) { second_->axis(SDL_CONTROLLER_AXIS_LEFTX, -32767); }, 0.3);
    then(
        "top ship fires at its bound",
        [this](HostView&) { second_->button(SDL_CONTROLLER_BUTTON_A, true); }, 0.15,
        [battle](HostView&) { return battle().enemyX <= 128; });
    then(
        "the top ship's beam flies", [this](HostView&) { second_->detach(); }, 0.15,
        [battle](HostView&) { return battle().enemyLaserTimer > 0; });
    tap("duel left", first_, SDL_CONTROLLER_BUTTON_BACK);

    // A campaign: A on the first entry, A through the intro, "1" in the HQ on the keyboard.
    tap("new game", first_, SDL_CONTROLLER_BUTTON_A, menu);
    for (int page = 0; page < 6; ++page)
        tap("intro page", first_, SDL_CONTROLLER_BUTTON_A,
            [](HostView& v) { return rowHas(v, 29, "ENTER"); });
    then(
        "first battle", [](HostView&) { pushText("1"); }, 0.3,
        [](HostView& v) { return shows(v, 17, 28, kHq); });
    tap("briefing", first_, SDL_CONTROLLER_BUTTON_A,
        [](HostView& v) { return shows(v, 29, 36, "ENTER!"); });

    // The battle: the stick flies right, the d-pad stops, the held trigger fires.
    int startX = 0;
    then(
        "fly right",
        [&](HostView&) {
            startX = battle().playerX;
            first_->axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
        },
        0.5, [](HostView& v) { return shows(v, 2, 7, kBattle); });
    then(
        "stick let go", [this](HostView&) { first_->axis(SDL_CONTROLLER_AXIS_LEFTX, 0); }, 0.6);
    tap("stop", first_, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    int beams = 0;
    bool wrongColumn = false;
    then(
        "fire held",
        [&](HostView&) {
            EXPECT_GT(battle().playerX, startX + 20) << "the ship flew right";
            first_->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
        },
        0.3);
    std::int16_t lastTimer = 0;
    driver_->watch = [&](HostView&) {
        if (!game_ || game_->pilot.battleNumber != 1) return;
        const BattleState& b = game_->battle;
        if (b.laserTimer > lastTimer) {
            ++beams;
            // The keyboard's laser leaves from 21 pixels into the ship.
            wrongColumn |= b.laserX != b.playerX + 21;
        }
        lastTimer = b.laserTimer;
    };
    then(
        "fired", [&](HostView&) { EXPECT_GE(beams, 2) << "held, the trigger fires on"; }, 3.0);
    // Up takes the next weapon, X the laser again.
    then("next weapon", [this](HostView&) { first_->axis(SDL_CONTROLLER_AXIS_LEFTY, -32767); });
    then("stick back", [this](HostView&) { first_->axis(SDL_CONTROLLER_AXIS_LEFTY, 0); });
    then(
        "weapon 2", [&](HostView&) { EXPECT_EQ(battle().selectedWeapon, 2); }, 0.3);
    tap("laser by X", first_, SDL_CONTROLLER_BUTTON_X);
    then(
        "weapon 1", [&](HostView&) { EXPECT_EQ(battle().selectedWeapon, 1); }, 0.3);
    // Start pauses: nothing is drawn until it is pressed again.
    tap("pause", first_, SDL_CONTROLLER_BUTTON_START);
    std::uint64_t generation = 0;
    then(
        "paused", [&](HostView& v) { generation = v.screen.generation; }, 0.5);
    then(
        "still paused", [&](HostView& v) { EXPECT_EQ(v.screen.generation, generation); }, 0.6);
    tap("pause ended", first_, SDL_CONTROLLER_BUTTON_START);
    then(
        "going on", [&](HostView& v) { EXPECT_NE(v.screen.generation, generation); }, 0.5);
    // Pulled out while firing, the pad fires no more.
    int beamsThen = 0;
    then("pad pulled out", [&](HostView&) {
        first_->detach();
        beamsThen = beams;
    });
    then(
        "no fire since",
        [&](HostView&) {
            EXPECT_EQ(beams, beamsThen);
            first_ = std::make_unique<VirtualPad>("First Pad");
        },
        2.5);
    // Plugged in again, Back gives the battle up.
    tap("battle left", first_, SDL_CONTROLLER_BUTTON_BACK);
    then(
        "menu again", [](HostView&) {}, 0.5, menu);

    std::FILE* out = std::fopen(journal.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    Journal head;
    head.gameVersion = "test";
    head.files = readChangeableFiles(FileChannels(window.path()));
    {
        RecordingBackend recorder(
            *driver_,
            {out, "journal.txt", window.path(), [](const std::string& m) { FAIL() << m; }}, head);
        ScreenServices services(recorder, window.path());
        Game game(services, StartOptions{});
        game_ = &game;
        EXPECT_THROW(runGame(game), QuitRequest);
        game_ = nullptr;
        EXPECT_TRUE(recorder.complete());
        saveScreenshot(services.framebuffer(), window.path() / "window.png");
    }
    std::fclose(out);
    second_.reset();
    first_.reset();
    EXPECT_TRUE(driver_->done());
    EXPECT_FALSE(wrongColumn) << "a beam left from another column than the keyboard's";

    expectHeadlessReplayEndsAsTheWindow(journal, window);
}

}  // namespace
}  // namespace korv::test
