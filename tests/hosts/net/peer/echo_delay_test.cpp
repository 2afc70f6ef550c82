// The delay from a move of the player's mouse to the first confirmed frame that holds it, as
// the prediction measures it on the moves: only a move after a rest tells it, between the
// frames that lacked it and the one that held it.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <vector>

#include "hosts/net/peer/echo_delay.h"
#include "support/case_names.h"

namespace korv::test {
namespace {

using namespace std::chrono_literals;
using Clock = EchoDelay::Clock;

// A move of the player's, a frame confirmed with the game's mouse at `x`, or the fight's end.
struct Event {
    int ms;
    enum Kind { Move, Confirm, End } kind;
    int x = 320;
};

struct EchoCase {
    const char* name;
    std::vector<Event> events;
    int delayMs;
};

void PrintTo(const EchoCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr int kAssumedMs = 110;

const EchoCase kCases[] = {
    {"NoMoveYet", {{0, Event::Confirm}, {55, Event::Confirm}}, kAssumedMs},
    // The frame 40 ms after the move lacked it, the one 120 ms after held it: the delay is
    // between, three quarters of the way to the echo.
    {"AMoveAfterARest",
     {{0, Event::Confirm}, {10, Event::Move}, {50, Event::Confirm}, {130, Event::Confirm, 317}},
     100},
    // Once an echo is known, a rest of that and a little more than a frame will do.
    {"TheShortestOfTheRecentEchoes",
     {{0, Event::Confirm},
      {10, Event::Move},
      {160, Event::Confirm, 317},
      {400, Event::Move},
      {495, Event::Confirm, 314},
      {800, Event::Move},
      {950, Event::Confirm, 311}},
     95},
    {"TheLongestLackOfTheRecentMoves",
     {{0, Event::Confirm},
      {10, Event::Move},
      {50, Event::Confirm},
      {100, Event::Confirm, 317},
      {400, Event::Move},
      {450, Event::Confirm, 317},
      {500, Event::Confirm, 314}},
     80},
    // A move soon after another may stand on a confirmed mouse that lacks the one before: it
    // measures nothing.
    {"AMoveSoonAfterAnother",
     {{0, Event::Confirm},
      {10, Event::Move},
      {150, Event::Confirm, 317},
      {200, Event::Move},
      {300, Event::Confirm, 314}},
     140},
    // The next fight starts with the mouse reset, which is no echo of a move.
    {"AMoveAtTheFightsEnd",
     {{0, Event::Confirm}, {10, Event::Move}, {20, Event::End}, {60, Event::Confirm, 317}},
     kAssumedMs},
};

class EchoDelayCases : public ::testing::TestWithParam<EchoCase> {};

TEST_P(EchoDelayCases, LiesBetweenTheLacksAndTheEchoesOfMovesAfterARest) {
    const EchoCase& c = GetParam();
    EchoDelay echo{std::chrono::milliseconds(kAssumedMs)};
    const Clock::time_point start = Clock::time_point{} + 1h;
    for (const Event& e : c.events) {
        const Clock::time_point when = start + std::chrono::milliseconds(e.ms);
        switch (e.kind) {
            case Event::Move:
                echo.moved(when);
                break;
            case Event::Confirm:
                echo.confirmed(when, MouseState{0, e.x, 240});
                break;
            case Event::End:
                echo.fightEnded();
                break;
        }
    }
    EXPECT_EQ(echo.delay(), std::chrono::milliseconds(c.delayMs));
}

INSTANTIATE_TEST_SUITE_P(Moves, EchoDelayCases, ::testing::ValuesIn(kCases), PrintedCaseName());

}  // namespace
}  // namespace korv::test
