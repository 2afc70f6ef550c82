// What the joined player is shown of a fight: the confirmed game run on ahead with the
// player's mouse as sent and the host's keys as last seen, replaced as each frame is confirmed,
// and never drawn into. The confirmed game is a duel fight run here frame by frame, as the
// replay of the host's journal runs it; the clock is the test's.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "app/duel_fork.h"
#include "duel/duel_fixture.h"
#include "hosts/net/peer/predicting_backend.h"
#include "platform/keyboard.h"
#include "platform/timer_rate.h"

namespace korv::test {
namespace {

using namespace std::chrono_literals;
using Clock = PredictingBackend::Clock;

// The leftmost column right of the panel where the rows `top`-`bottom` have many lit pixels:
// where a ship's picture starts. -1 when none has.
int shipColumn(const Framebuffer& fb, int top, int bottom) {
    for (int x = 124; x < kScreenWidth; ++x) {
        int lit = 0;
        for (int y = top; y <= bottom; ++y) lit += fb.at(x, y) != 0;
        if (lit >= 8) return x;
    }
    return -1;
}
int topShip(const Framebuffer& fb) {
    return shipColumn(fb, 10, 51);
}
int bottomShip(const Framebuffer& fb) {
    return shipColumn(fb, 440, 470);
}

// The player's window: it shows what it is given, and the player moves the mouse there.
class PlayerDisplay : public Backend {
  public:
    double secondsSinceMidnight() override { return 0; }
    void turn(HostView& view, bool) override {
        shown = &view.screen;
        view.mouse.moveBy(move, 0);
        move = 0;
    }
    const Framebuffer* shown = nullptr;
    int move = 0;  // the player's next move
};

class Prediction : public DuelTest {
  public:
    Prediction() : fork(std::filesystem::temp_directory_path()) {
        fork.follow(game);
        game.settings.slowdown = 1;  // each frame waits for its timer step, as the host's do
        startFight(8);
        predictor.setMouseCaptured(true);
        // The fight's first frame finds a step it did not wait for; from the next one on the
        // frames stand on the timer's beat.
        predictor.betweenFightFrames();
        confirmFrame();
        start = topShip(services.framebuffer());
    }
    // A display turn `ms` later, with the player's move `dx` in it; what it showed.
    const Framebuffer& turnAfter(int ms, int dx = 0) {
        now += std::chrono::milliseconds(ms);
        display.move = dx;
        sent += dx;
        HostView view{services.framebuffer(), services.textGrid(), ignoredKeys, playerMouse};
        predictor.turn(view, false);
        return *display.shown;
    }
    // The confirmed game's next frame, made and confirmed a timer step after the one before,
    // as a host next door makes them. Its game reads the mouse at the frame's start; meanwhile
    // the host's mouse moves by `hostDx` and, when the host takes them, by the player's moves,
    // which the next frame reads.
    void confirmFrame(int hostDx = 0) {
        boundary += std::chrono::microseconds(static_cast<int>(1e6 / kTimerStepsPerSecond));
        now = boundary;
        ASSERT_EQ(frame(), DuelOutcome::Continue);
        moveMouse(hostDx + (hostTakesThePlayersMoves ? sent : 0));
        sent = 0;
        predictor.betweenFightFrames();
    }

    DuelFork fork;
    PlayerDisplay display;
    Clock::time_point now = Clock::time_point{} + 1h;
    Clock::time_point boundary = now;  // of the last confirmed frame
    int sent = 0;                      // the player's motion since then
    bool hostTakesThePlayersMoves = false;
    PredictingBackend predictor{display, fork, [this] { return now; }};
    Keyboard ignoredKeys;
    Mouse playerMouse;
    int start = -1;  // the top ship's column at the fight's start
};

// The fork takes the player's move, and the host's key seen after the confirmed frame: both
// show in the next picture, long before their frames are confirmed.
TEST_F(Prediction, TheNextPictureAnswersThePlayersMoveAndTheHostsLastKey) {
    const Framebuffer& confirmed = services.framebuffer();
    const int bottom = bottomShip(confirmed);
    turnAfter(1, -3);
    services.keyboard().setLatch(scan::kRight);
    const Framebuffer& shown = turnAfter(4);
    EXPECT_NE(&shown, &confirmed);
    EXPECT_LT(topShip(shown), start);
    EXPECT_GT(bottomShip(shown), bottom);
    EXPECT_EQ(topShip(confirmed), start);
    EXPECT_EQ(bottomShip(confirmed), bottom);
}

// A guess made on the right input comes true: the picture shown just after the player's
// move is the one the host's game comes to a few frames later, the move read in the frame the
// host reads it in (a move in the host's frame is read by the frame after it). The bottom
// ship's laser, fired all along, tells every frame's picture from the others.
TEST_F(Prediction, ARightGuessComesTrueFrameForFrame) {
    hostTakesThePlayersMoves = true;
    services.keyboard().setLatch(scan::kCtrl);
    // A move late in a frame, after a rest, tells the prediction how soon moves come back.
    turnAfter(50, -3);
    for (int f = 0; f < 4; ++f) confirmFrame();
    turnAfter(10, 3);
    const auto guess = turnAfter(1).pixels;
    bool cameTrue = false;
    for (int f = 0; f < 5 && !cameTrue; ++f) {
        confirmFrame();
        cameTrue = services.framebuffer().pixels == guess;
    }
    EXPECT_TRUE(cameTrue);
}

// The guess was wrong: the host's game took the mouse the other way. As soon as the frame
// that says so is confirmed, the picture shows the ship going the host's way, and the
// confirmed game was never drawn on meanwhile.
TEST_F(Prediction, AWrongGuessGoesWithTheFirstConfirmedFrameThatHoldsTheTruth) {
    turnAfter(1, -3);
    ASSERT_LT(topShip(turnAfter(4)), start);
    // The player's move is older than the echo delay once three frames are confirmed.
    for (int f = 0; f < 3; ++f) {
        confirmFrame(f == 0 ? 3 : 0);
        const auto confirmed = services.framebuffer().pixels;
        turnAfter(1);
        ASSERT_EQ(services.framebuffer().pixels, confirmed);
    }
    const int truth = topShip(services.framebuffer());
    ASSERT_GT(truth, start);
    EXPECT_GT(topShip(turnAfter(1)), truth);
}

// Outside a fight the player sees the confirmed game itself.
TEST_F(Prediction, TheFightsEndShowsTheConfirmedGameAgain) {
    ASSERT_NE(&turnAfter(5), &services.framebuffer());
    predictor.setMouseCaptured(false);
    EXPECT_EQ(&turnAfter(5), &services.framebuffer());
}

}  // namespace
}  // namespace korv::test
