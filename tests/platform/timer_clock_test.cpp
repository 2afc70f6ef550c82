// The clock arithmetic every host, the latch, the services and the journal share: the day's
// wrap-around at midnight and how long an idle turn may sleep.

#include "platform/timer_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace korv {
namespace {

constexpr double kStep = 1 / kTimerStepsPerSecond;
// The day holds a whole number of steps: its last one ends at midnight.
constexpr std::int64_t kStepsPerDay = 1572480;

TEST(TimerClock, SpansAndStepsCountOnThroughMidnight) {
    struct Case {
        const char* what;
        double earlier, later;
        double seconds;  // secondsSince(earlier, later)
    };
    const Case spans[] = {
        {"within the day", 10, 12.5, 2.5},
        {"no time at all", 5, 5, 0},
        {"through midnight", 86399, 1, 2},
        {"from the day's last step to midnight itself", 86400 - kStep, 0, kStep},
    };
    for (const Case& c : spans) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(secondsSince(c.earlier, c.later), c.seconds, 1e-9);
    }

    struct DayCase {
        double seconds;
        double timeOfDay;
        double step;
    };
    const DayCase days[] = {
        {0, 0, 0},
        {kStep * 0.999, kStep * 0.999, 0},
        {kStep * 1.001, kStep * 1.001, 1},
        {43200.02, 43200.02, 786240},
        {86399.99, 86399.99, kStepsPerDay - 1},
        {86400, 0, 0},  // a clock counted on past midnight starts the day again
        {86400 + 0.5, 0.5, 9},
    };
    for (const DayCase& c : days) {
        SCOPED_TRACE(c.seconds);
        EXPECT_NEAR(timeOfDay(c.seconds), c.timeOfDay, 1e-9);
        EXPECT_EQ(timerStep(timeOfDay(c.seconds)), c.step);
    }

    struct StepsCase {
        std::int64_t difference;
        std::int64_t moved;
    };
    const StepsCase steps[] = {{0, 0}, {1, 1}, {37, 37}, {-(kStepsPerDay - 1), 1}, {-5, 1}};
    for (const StepsCase& c : steps) {
        SCOPED_TRACE(c.difference);
        EXPECT_EQ(stepsMovedOn(c.difference), c.moved);
    }
}

TEST(TimerClock, AnIdleTurnSleepsUntilJustPastTheNextStepAtMostTheLongest) {
    struct Case {
        const char* what;
        double now;
        double stepAtLastTurn;
        double longest;
        bool held;
        std::optional<double> sleep;  // none: no sleep at all
    };
    const double step100 = 100 * kStep;
    const Case cases[] = {
        {"a step came since the last turn: the game sees it first", step100 + 0.001, 99,
         kLongestIdleSleep, false, std::nullopt},
        {"a step came though the clock is held", step100, 99, kLongestIdleSleep, true,
         std::nullopt},
        {"early in the step: until just past the next", step100 + 0.01, 100, kLongestIdleSleep,
         false, kStep - 0.01 + kPastTheStep},
        {"at the step's very start", step100, 100, kLongestIdleSleep, false, kStep + kPastTheStep},
        {"just before the next step: only the bit past it", 101 * kStep - 0.0001, 100,
         kLongestIdleSleep, false, 0.0001 + kPastTheStep},
        {"the next step further than the cap", step100 + 0.001, 100, kLongestBlindSleep, false,
         kLongestBlindSleep},
        {"at the cap exactly", 101 * kStep + kPastTheStep - kLongestBlindSleep, 100,
         kLongestBlindSleep, false, kLongestBlindSleep},
        {"a held clock brings no next step: the longest", step100 + 0.05, 100, kLongestIdleSleep,
         true, kLongestIdleSleep},
        {"in the day's last step: until just past midnight", 86399.99, kStepsPerDay - 1,
         kLongestIdleSleep, false, 0.01 + kPastTheStep},
        {"just past midnight, from the day's last step", 0.001, kStepsPerDay - 1, kLongestIdleSleep,
         false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<double> sleep =
            idleSleepSeconds(c.now, c.stepAtLastTurn, c.longest, c.held);
        ASSERT_EQ(sleep.has_value(), c.sleep.has_value());
        if (sleep) {
            EXPECT_NEAR(*sleep, *c.sleep, 1e-9);
        }
    }
}

}  // namespace
}  // namespace korv
