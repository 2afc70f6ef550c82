// The outcome animations against the frame they must fit in. With slowdown on, a frame lasts
// one step of the 18.2 Hz timer (54.9 ms); the explosions and the closing disc draw a group
// of steps between two frame waits, so the largest group must take well under that, or the
// animation falls behind on a slow machine.
//
//   build/bench_outcome                    (or --benchmark_filter=Closing)
//
// "fit in a frame" is how many times one group fits in 54.9 ms. The closing sequence is also
// played whole: headless at slowdown 0 (wall time) and on the virtual clock at slowdown 1
// ("virtual s", "frames").

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "../tests/support/real_pictures.h"
#include "battle/battle.h"
#include "battle/mission_loop.h"
#include "battle/practice.h"
#include "campaign/battle_outcome.h"
#include "campaign/closing_sequence.h"
#include "campaign/explosion.h"
#include "hosts/headless/headless_backend.h"
#include "platform/screen_services.h"
#include "state/game.h"

namespace korv {
namespace {

constexpr double kFrameSeconds = 1 / 18.2;

struct Bench {
    Bench() : services(backend, std::filesystem::temp_directory_path()), game(services) {
        services.setMode();
        game.settings.slowdown = 0;
        test::loadRealPictures(game);
    }
    void startBattle(int n) {
        preparePracticeBattle(game, n);
        setUpBattle(game);
    }
    HeadlessBackend backend;
    ScreenServices services;
    Game game;
};

// Adds up the time of the timed step itself, to say how many times it fits in one frame of
// 54.9 ms: the margin that a machine that much slower than this one would still have.
class FrameBudget {
  public:
    template <typename Step>
    void time(Step step) {
        const auto start = std::chrono::steady_clock::now();
        step();
        spent_ += std::chrono::steady_clock::now() - start;
        ++steps_;
    }
    void report(benchmark::State& state) const {
        const double perStep = std::chrono::duration<double>(spent_).count() / steps_;
        state.counters["fit in a frame"] = kFrameSeconds / perStep;
    }

  private:
    std::chrono::steady_clock::duration spent_{};
    long steps_ = 0;
};

// The last group of an explosion (its largest circles), drawn over the battle screen after
// the groups before it. Each circle's centre is already light cyan by then, so the fill stops
// at once, as it does in play; repeating the group on the same screen costs what it cost the
// first time.
void LastExplosionGroup(benchmark::State& state) {
    Bench b;
    b.startBattle(static_cast<int>(state.range(0)));
    Explosion e = enemyExplosion(b.game);
    const int groupStart = e.lastStep - e.stepsPerFrame + 1;
    Explosion before = e;
    before.lastStep = groupStart - 1;
    before.stepsPerFrame = 0;
    explode(b.game, before);
    Explosion group = e;
    group.firstStep = groupStart;
    group.stepsPerFrame = 0;
    FrameBudget budget;
    for (auto _ : state) budget.time([&] { explode(b.game, group); });
    budget.report(state);
}
BENCHMARK(LastExplosionGroup)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// The player's explosion has no frame waits: all 800 circles come in one frame.
void PlayerExplosion(benchmark::State& state) {
    Bench b;
    b.startBattle(1);
    FrameBudget budget;
    for (auto _ : state) budget.time([&] { explode(b.game, playerExplosion(b.game)); });
    budget.report(state);
}
BENCHMARK(PlayerExplosion)->Unit(benchmark::kMicrosecond);

// The closing disc's last group of ten steps, radius 479.0 to 479.9, over the disc before it.
void LastClosingDiscGroup(benchmark::State& state) {
    Bench b;
    ScreenServices& s = b.services;
    s.clearScreen();
    const int groupStart = kClosingDiscEnd - 2 * kClosingDiscStepsPerFrame;
    for (int i = 2; i < groupStart; i += 2)
        growDisc(s, kClosingDiscX, kClosingDiscY, i / kClosingDiscDivisor);
    FrameBudget budget;
    for (auto _ : state) {
        budget.time([&] {
            for (int i = groupStart; i < kClosingDiscEnd; i += 2)
                growDisc(s, kClosingDiscX, kClosingDiscY, i / kClosingDiscDivisor);
        });
    }
    budget.report(state);
}
BENCHMARK(LastClosingDiscGroup)->Unit(benchmark::kMicrosecond);

// Not a step of play: a fill that does have to paint the whole disc of radius 480 (were the
// centre ever left uncovered by its circle). The bound on what one step could cost.
void FullDiscFill(benchmark::State& state) {
    Bench b;
    ScreenServices& s = b.services;
    FrameBudget budget;
    for (auto _ : state) {
        state.PauseTiming();
        s.clearScreen();
        s.circle(kClosingDiscX, kClosingDiscY, 480, kExplosionColour);
        s.framebuffer().at(kClosingDiscX, kClosingDiscY) = 0;
        state.ResumeTiming();
        budget.time([&] { s.paint(kClosingDiscX, kClosingDiscY, kExplosionColour); });
    }
    budget.report(state);
}
BENCHMARK(FullDiscFill)->Unit(benchmark::kMicrosecond);

// The whole closing sequence headless without frame pacing: wall time.
void ClosingSequenceWithoutSlowdown(benchmark::State& state) {
    Bench b;
    b.startBattle(5);
    for (auto _ : state) playClosingSequence(b.game);
}
BENCHMARK(ClosingSequenceWithoutSlowdown)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole closing sequence at slowdown 1 on the headless virtual clock: how long a player
// watches it, in seconds and frames.
void ClosingSequenceOnTheVirtualClock(benchmark::State& state) {
    Bench b;
    b.startBattle(5);
    b.game.settings.slowdown = 1;
    double seconds = 0;
    for (auto _ : state) {
        b.game.settings.lastTick = b.services.timer();
        const float firstTick = b.game.settings.lastTick;
        const double start = b.backend.now();
        playClosingSequence(b.game);
        seconds = b.backend.now() - start;
        state.counters["frames"] =
            std::round((b.game.settings.lastTick - firstTick) / kFrameSeconds);
    }
    state.counters["virtual s"] = seconds;
}
BENCHMARK(ClosingSequenceOnTheVirtualClock)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
