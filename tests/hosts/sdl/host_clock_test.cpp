// The window's timer on a clock of the test's own: held, it stands still; let go, it goes on
// from where it stood, however long the hold was, through midnight too.

#include <gtest/gtest.h>

#include <chrono>

#include "hosts/sdl/host_clock.h"

namespace korv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(HostClock, StandsStillWhileHeldAndGoesOnWhereItStood) {
    enum Act { Pass, Hold, LetGo };
    struct Step {
        const char* what;
        Act act;
        Clock::duration then;  // real time passing after the act
        double seen;           // the timer after it
        bool held;
    };
    const Step steps[] = {
        {"running", Pass, 2s, 102, false},
        {"held", Hold, 0s, 102, true},
        {"a long hold", Pass, 3600s, 102, true},
        {"held again: nothing changes", Hold, 5s, 102, true},
        {"let go: not a step further", LetGo, 0s, 102, false},
        {"running again", Pass, 500ms, 102.5, false},
        {"let go again: nothing changes", LetGo, 1s, 103.5, false},
        {"a second hold", Hold, 60s, 103.5, true},
        {"let go", LetGo, 250ms, 103.75, false},
    };
    Clock::time_point now{};
    HostClock clock(100, [&] { return now; });
    for (const Step& s : steps) {
        if (s.act == Hold) clock.hold();
        if (s.act == LetGo) clock.letGo();
        now += s.then;
        EXPECT_DOUBLE_EQ(clock.secondsSinceMidnight(), s.seen) << s.what;
        EXPECT_EQ(clock.held(), s.held) << s.what;
    }
}

TEST(HostClock, AHoldAcrossMidnightGoesOnFromBeforeIt) {
    Clock::time_point now{};
    HostClock clock(86399.5, [&] { return now; });
    clock.hold();
    now += 10s;
    EXPECT_DOUBLE_EQ(clock.secondsSinceMidnight(), 86399.5);
    clock.letGo();
    now += 1s;
    EXPECT_DOUBLE_EQ(clock.secondsSinceMidnight(), 0.5);
}

}  // namespace
}  // namespace korv
