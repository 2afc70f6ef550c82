// Battle frames per second, headless with slowdown off, while the autopilot fights each of
// the five battles with a strong ship, battles 1 and 5 with nobody at the controls, and a duel in
// which the autopilot flies the bottom ship and a mouse pilot the top one; and proof that a frame
// allocates nothing on the heap.
//
//   build/bench_battle                    (or --benchmark_filter=Battle/5, =Duel)
//
// "frames/s" is the figure; "heap allocations per frame" must read 0.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "../tests/battle/autopilot.h"
#include "../tests/support/real_pictures.h"
#include "assets/models.h"
#include "battle/battle.h"
#include "battle/mission_loop.h"
#include "battle/practice.h"
#include "duel/duel_loop.h"
#include "hosts/headless/headless_backend.h"
#include "platform/screen_services.h"
#include "state/game.h"

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

// Every heap allocation of the program passes through here and is counted. (The compiler
// cannot see that these replacements pair malloc with free themselves.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return operator new(size, align);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace korv {
namespace {

// A game on the headless backend with the real pictures and no frame pacing.
struct HeadlessGame {
    HeadlessGame() {
        services.setMode();
        game.settings.slowdown = 0;
        test::loadRealPictures(game);
    }
    HeadlessBackend backend;
    ScreenServices services{backend, std::filesystem::temp_directory_path()};
    Game game{services};
};

void startBattle(Game& game, int battle) {
    preparePracticeBattle(game, battle);
    game.pilot.maxArmour = game.pilot.armour = 30000;
    game.pilot.speed = 7;
    setUpBattle(game);
}

// Times frames until the benchmark has enough. Whenever one ends its fight, `restart` sets up
// the next: that set-up (a cleared screen, a new star field) is not a frame, so it is neither
// timed nor counted. Reports frames per second, heap allocations per frame and the fights ended.
template <typename Frame, typename Restart>
void timeFrames(benchmark::State& state, Frame frame, Restart restart, const char* endedLabel) {
    long frames = 0, ended = 0, restartAllocations = 0;
    const long before = gAllocations.load();
    for (auto _ : state) {
        if (!frame()) {
            state.PauseTiming();
            const long a = gAllocations.load();
            restart();
            restartAllocations += gAllocations.load() - a;
            ++ended;
            state.ResumeTiming();
        }
        ++frames;
    }
    const long allocations = gAllocations.load() - before - restartAllocations;
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["heap allocations per frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters[endedLabel] = static_cast<double>(ended);
}

void Battle(benchmark::State& state) {
    const int battle = static_cast<int>(state.range(0));
    HeadlessGame h;
    Game& game = h.game;
    test::Autopilot pilot(game);
    h.backend.setInput(&pilot);
    startBattle(game, battle);

    timeFrames(
        state, [&] { return battleFrame(game) == BattleOutcome::Continue; },
        [&] { startBattle(game, battle); }, "battles ended");
}
BENCHMARK(Battle)->DenseRange(1, 5)->MinTime(1.0);

// Counts the game's polls and gives no input: the ship stays where it starts.
class StandingStill : public InputSource {
  public:
    void deliver(double, HostView&) override { ++polls; }
    long polls = 0;
};

// A practice battle with nobody at the controls, as a page's speed test plays it: the ship
// has its practice armour and dies in the end. Also reports polls per second, which is what
// a host outside the game can count (a stunned frame polls nothing).
void BattleStandingStill(benchmark::State& state) {
    const int battle = static_cast<int>(state.range(0));
    HeadlessGame h;
    Game& game = h.game;
    StandingStill nobody;
    h.backend.setInput(&nobody);
    const auto start = [&] {
        preparePracticeBattle(game, battle);
        setUpBattle(game);
    };
    start();
    long restartPolls = 0;
    timeFrames(
        state, [&] { return battleFrame(game) == BattleOutcome::Continue; },
        [&] {
            const long p = nobody.polls;
            start();
            restartPolls += nobody.polls - p;
        },
        "battles ended");
    state.counters["polls/s"] = benchmark::Counter(static_cast<double>(nobody.polls - restartPolls),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BattleStandingStill)->Arg(1)->Arg(5)->MinTime(1.0);

// The duel's two players: the autopilot on the keyboard, and on the mouse a pilot that turns
// the top ship towards the bottom one, holds the left button and now and then the right one.
class DuelPilots : public InputSource {
  public:
    explicit DuelPilots(const Game& game) : game_(game), keyboard_(game) {}

    void deliver(double now, HostView& view) override {
        keyboard_.deliver(now, view);
        const BattleState& b = game_.battle;
        const int dx = (b.playerX + 21) - (b.enemyX + 21);
        const int wanted = dx > game_.pilot.speed ? 1 : dx < -game_.pilot.speed ? -1 : 0;
        // Two pixels against the way the ship goes turn it, one stops it.
        if (wanted != heading_) view.mouse.moveBy(wanted == 0 ? -heading_ : 2 * wanted, 0);
        heading_ = wanted;
        view.mouse.setButtons(++turns_ % 97 < 3 ? 2 : 1);
    }

  private:
    const Game& game_;
    test::Autopilot keyboard_;
    int heading_ = 0;
    long turns_ = 0;
};

void startDuel(Game& game) {
    resetBattle(game);
    game.pilot.maxArmour = 999;
    game.battle.enemyMaxHull = 999;
    game.pilot.speed = 4;
    game.pilot.hasSecondLaser = game.pilot.hasFragCannon = 1;
    game.pilot.hasRocketLauncher = game.pilot.hasDisintegrator = 1;
    setUpDuelFight(game);
}

void Duel(benchmark::State& state) {
    HeadlessGame h;
    Game& game = h.game;
    DuelPilots pilots(game);
    h.backend.setInput(&pilots);
    startDuel(game);

    timeFrames(
        state, [&] { return duelFrame(game) == DuelOutcome::Continue; }, [&] { startDuel(game); },
        "fights ended");
    state.counters["bottom ship's wins"] = game.firstPlayerWins;
    state.counters["top ship's wins"] = game.secondPlayerWins;
}
BENCHMARK(Duel)->MinTime(1.0);

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
