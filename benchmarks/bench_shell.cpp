// The shell's screens headless: what a records screen and a title screen cost to draw, and
// how much game time the banner's colour steps take with frame pacing on and off.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/high_scores.h"
#include "hosts/headless/headless_backend.h"
#include "platform/screen_services.h"
#include "shell/banner.h"
#include "shell/shell_screens.h"
#include "state/game.h"

namespace korv {
namespace {

namespace fs = std::filesystem;

struct Bench {
    fs::path dir;
    HeadlessBackend backend;
    ScreenServices screen;
    Game game{screen};
    Bench()
        : dir(fs::temp_directory_path() / ("korv_bench_shell_" + std::to_string(::getpid()))),
          screen(backend, (fs::create_directories(dir), dir)) {
        screen.setMode();
    }
    ~Bench() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

// The records screen with a full listing of 22 lines, left at once with a pending Enter.
void recordsScreen(benchmark::State& state) {
    Bench b;
    std::ofstream file(b.dir / kHighScoreFileName, std::ios::binary);
    for (int i = 0; i < 30; ++i) file << "Pilot" << i << ":      " << 100 * i << " \r\n";
    file.close();
    for (auto _ : state) {
        b.screen.keyboard().type('\r');
        benchmark::DoNotOptimize(showHighScores(b.game));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(recordsScreen)->Unit(benchmark::kMicrosecond);

// The title screen with the default 750 stars, left at once through entry 3 (the first key
// waiting is dropped with the stale Enters).
void titleScreen(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.screen.keyboard().type('x');
        b.screen.keyboard().typeExtended(80);
        b.screen.keyboard().typeExtended(80);
        b.screen.keyboard().type('\r');
        benchmark::DoNotOptimize(enterMainMenu(b.game));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(titleScreen)->Unit(benchmark::kMicrosecond);

// Game time (virtual seconds) the whole banner takes, with its two-second pause.
void bannerGameTime(benchmark::State& state) {
    Bench b;
    b.game.settings.slowdown = static_cast<std::int16_t>(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        const double start = b.backend.now();
        showBanner(b.game);
        seconds = b.backend.now() - start;
    }
    state.counters["game_seconds"] = seconds;
}
BENCHMARK(bannerGameTime)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
