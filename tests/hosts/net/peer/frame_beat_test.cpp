// The beat the confirmed fight frames are timed on: the host made them on its timer's steps,
// so however late one comes, it stands where the earliest arrivals put its step.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <vector>

#include "hosts/net/peer/frame_beat.h"
#include "platform/timer_clock.h"
#include "platform/timer_rate.h"
#include "support/case_names.h"

namespace korv::test {
namespace {

using Clock = FrameBeat::Clock;

// A frame `steps` timer steps after the first one came `lateMs` after its step's time; on the
// beat it stands `beatMs` after it.
struct Arrival {
    int steps;
    double lateMs;
    double beatMs;
};

struct BeatCase {
    const char* name;
    std::int64_t firstStep;  // of the day
    std::vector<Arrival> frames;
};

void PrintTo(const BeatCase& c, std::ostream* os) {
    *os << c.name;
}

const std::int64_t kStepsPerDay = static_cast<std::int64_t>(timerStep(kSecondsPerDay));

const BeatCase kCases[] = {
    {"LateFramesStayOnTheBeat", 1000, {{0, 5, 5}, {1, 40, 5}, {2, 20, 5}, {3, 5, 5}}},
    {"AnEarlierFrameSetsItForTheLaterOnes", 1000, {{0, 30, 30}, {1, 2, 2}, {2, 50, 2}}},
    // The host's frame took two steps: the next frame stands two steps on.
    {"AFrameOfTwoSteps", 1000, {{0, 5, 5}, {1, 5, 5}, {3, 9, 5}}},
    {"ThroughMidnight", kStepsPerDay - 2, {{0, 5, 5}, {1, 30, 5}, {2, 30, 5}, {3, 5, 5}}},
};

class FrameBeatCases : public ::testing::TestWithParam<BeatCase> {};

TEST_P(FrameBeatCases, TimesEachFrameByTheEarliestArrivalsOfItsSteps) {
    const BeatCase& c = GetParam();
    const Clock::time_point start = Clock::time_point{} + std::chrono::hours(1);
    const auto at = [&](int steps, double ms) {
        return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                           steps / kTimerStepsPerSecond + ms / 1000.0));
    };
    FrameBeat beat;
    for (const Arrival& a : c.frames) {
        SCOPED_TRACE(a.steps);
        const std::int64_t step = (c.firstStep + a.steps) % kStepsPerDay;
        const Clock::duration off =
            beat.confirmed(at(a.steps, a.lateMs), step) - at(a.steps, a.beatMs);
        EXPECT_LT(std::chrono::abs(off), std::chrono::microseconds(1));
    }
}

INSTANTIATE_TEST_SUITE_P(Arrivals, FrameBeatCases, ::testing::ValuesIn(kCases), PrintedCaseName());

}  // namespace
}  // namespace korv::test
