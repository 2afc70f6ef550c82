/*
 * Checks that waitFrame returns at once when slowdown is 0 and otherwise holds the frame until the
 * timer moves on, measured on the backend's own clock.
 */
#include "common/frame_pacing.h"

#include "shell/shell_fixture.h"

namespace korv::test {
namespace {

constexpr double kTick = 1 / 18.2;

TEST_F(ShellTest, WithoutSlowdownFramesDoNotWait) {
    game_.settings.slowdown = 0;
    const double before = backend_.now();
    for (int i = 0; i < 10; ++i) waitFrame(game_);
    EXPECT_EQ(backend_.now(), before) << "not even the timer is read";
    EXPECT_EQ(game_.settings.lastTick, 0);
}

TEST_F(ShellTest, WithSlowdownEachFrameLastsUntilTheNextTimerStep) {
    game_.settings.slowdown = 1;
    waitFrame(game_);  // the first frame waits for a step after the last one seen (0)
    const float first = game_.settings.lastTick;
    const double start = backend_.now();
    waitFrame(game_);
    EXPECT_GT(game_.settings.lastTick, first);
    // The earlier call ended on a fresh step, so this wait spans one whole step, about 0.055 s.
    EXPECT_NEAR(backend_.now() - start, kTick, 2 * HeadlessBackend::kTurnSeconds);
    EXPECT_EQ(game_.settings.lastTick, services_.timer());
}

}  // namespace
}  // namespace korv::test
