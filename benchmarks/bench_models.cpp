// Start-up's model loading: the nine pictures drawn, captured and wiped with the progress
// display, and the two beam sprites, from the built pictures in a scratch directory.
//
//     build/benchmarks/bench_models

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "assets/models.h"
#include "hosts/headless/headless_backend.h"
#include "platform/screen_services.h"

namespace {

namespace fs = std::filesystem;

fs::path pictureDirectory() {
    const fs::path dir =
        fs::temp_directory_path() / ("korv_bench_models_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(KORVALIDY_GAME_DIR))
        if (entry.path().extension() == ".shp")
            fs::copy_file(entry.path(), dir / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    return dir;
}

void BM_loadModels(benchmark::State& state) {
    const fs::path dir = pictureDirectory();
    korv::HeadlessBackend backend;
    korv::ScreenServices services(backend, dir);
    korv::Game game(services);
    services.setMode();
    for (auto _ : state) {
        state.PauseTiming();
        services.clearScreen();
        korv::drawLoadingScreen(game);
        game.loadingSlot = 0;
        state.ResumeTiming();
        korv::loadModels(game);
        benchmark::DoNotOptimize(game.sprites.enemyLaserSprite.height());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_loadModels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
