// The platform's hot paths: what a battle frame and a menu redraw cost headless.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "common/backdrops.h"
#include "hosts/headless/headless_backend.h"
#include "hosts/sdl/dirty_tiles.h"
#include "platform/cp866.h"
#include "platform/screen_services.h"
#include "state/game.h"

// Every heap allocation of the program, so the frame benchmark can show it makes none.
static std::atomic<long> allocations{0};

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace korv {
namespace {

struct Bench {
    HeadlessBackend backend;
    ScreenServices screen{backend, std::filesystem::temp_directory_path()};
    Bench() { screen.setMode(); }
};

void printThirteenCharacters(benchmark::State& state) {
    Bench b;
    const std::string_view text = "Корпус врага:"_cp;
    for (auto _ : state) {
        b.screen.locate(2, 3);
        b.screen.printText(text, false);
        benchmark::DoNotOptimize(b.screen.framebuffer().pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(printThirteenCharacters);

// The largest ship: one put draws it, the next erases it.
void xorPutLargestShip(benchmark::State& state) {
    Bench b;
    for (int y = 0; y < 86; ++y)
        for (int x = 0; x < 88; ++x) b.screen.pixel(x, y, (x ^ y) & 15);
    SpriteBuffer ship(88 * 86);
    b.screen.capture(ship, 0, 0, 87, 85);
    for (auto _ : state) {
        b.screen.put(ship, 276, 40);
        benchmark::DoNotOptimize(b.screen.framebuffer().pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(xorPutLargestShip);

// Half off the right edge, as a ship near the border is put.
void xorPutClipped(benchmark::State& state) {
    Bench b;
    SpriteBuffer ship(88 * 86);
    b.screen.capture(ship, 0, 0, 87, 85);
    for (auto _ : state) {
        b.screen.put(ship, 600, 420);
        benchmark::DoNotOptimize(b.screen.framebuffer().pixels.data());
    }
}
BENCHMARK(xorPutClipped);

void clearScreen(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.screen.clearScreen();
        benchmark::DoNotOptimize(b.screen.framebuffer().pixels.data());
    }
}
BENCHMARK(clearScreen);

void starFieldOf751(benchmark::State& state) {
    Bench b;
    Game game(b.screen);
    game.settings.starCount = 750;
    for (auto _ : state) {
        drawStarField(game);
        benchmark::DoNotOptimize(b.screen.framebuffer().pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 751);
}
BENCHMARK(starFieldOf751);

// What every key, scan code, timer and mouse read costs on top of its answer.
void pollScanCode(benchmark::State& state) {
    Bench b;
    for (auto _ : state) benchmark::DoNotOptimize(b.screen.scanCode());
}
BENCHMARK(pollScanCode);

void readKeyWhenNoneWaits(benchmark::State& state) {
    Bench b;
    for (auto _ : state) benchmark::DoNotOptimize(b.screen.readKey());
}
BENCHMARK(readKeyWhenNoneWaits);

void timerRead(benchmark::State& state) {
    Bench b;
    for (auto _ : state) benchmark::DoNotOptimize(b.screen.timer());
}
BENCHMARK(timerRead);

// The platform calls of one battle frame: the scan code and a typed key, four sprites moved
// (erase and redraw), a panel number and the frame wait's timer read.
void battleFrameServices(benchmark::State& state) {
    Bench b;
    SpriteBuffer ship(88 * 86), shot(8 * 9);
    b.screen.capture(ship, 0, 0, 87, 85);
    b.screen.capture(shot, 0, 0, 7, 8);
    int y = 0;
    const long before = allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.screen.scanCode());
        benchmark::DoNotOptimize(b.screen.readKey());
        b.screen.put(ship, 276, 40);
        b.screen.put(ship, 276, 40);
        b.screen.put(shot, 300, 300 - y);
        y = (y + 3) % 200;
        b.screen.put(shot, 300, 300 - y);
        b.screen.locate(30, 20);
        b.screen.printNumber(y, false);
        benchmark::DoNotOptimize(b.screen.timer());
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(battleFrameServices);

void circleOfRadius20(benchmark::State& state) {
    Bench b;
    for (auto _ : state) b.screen.circle(320, 240, 20.5, 12);
}
BENCHMARK(circleOfRadius20);

void floodFillFullScreen(benchmark::State& state) {
    Bench b;
    int colour = 1;
    for (auto _ : state) {
        b.screen.framebuffer().pixels.fill(0);
        floodFill(b.screen.framebuffer(), 320, 240, colour, 15);
    }
}
BENCHMARK(floodFillFullScreen);

// What the window pays at each present to find the tiles that changed: the picture compared
// with its copy of the last one shown. Two pictures are taken in turn, so every take sees
// the difference between them: none, one battle frame's (a new star field, a ship moved,
// a panel number), or every pixel.
void presentTimeDiff(benchmark::State& state) {
    Bench b;
    Game game(b.screen);
    game.settings.starCount = 750;
    SpriteBuffer ship(88 * 86);
    b.screen.capture(ship, 0, 0, 87, 85);
    drawStarField(game);
    b.screen.put(ship, 276, 40);
    const DirtyTiles::Pixels first = b.screen.framebuffer().pixels;
    if (state.range(0) == 1) {
        drawStarField(game);
        b.screen.put(ship, 276, 40);
        b.screen.put(ship, 280, 44);
        b.screen.locate(30, 20);
        b.screen.printNumber(123, false);
    } else if (state.range(0) == 2) {
        for (auto& p : b.screen.framebuffer().pixels) p ^= 1;
    }
    const DirtyTiles::Pixels second = b.screen.framebuffer().pixels;
    DirtyTiles tiles;
    tiles.take(first);
    bool odd = false;
    for (auto _ : state) {
        tiles.take(odd ? first : second);
        odd = !odd;
        benchmark::DoNotOptimize(tiles.any());
    }
    int changed = 0;
    for (int row = 0; row < DirtyTiles::kRows; ++row)
        for (int col = 0; col < DirtyTiles::kColumns; ++col) changed += tiles.tile(col, row);
    state.counters["tiles_changed"] = changed;
    state.SetLabel(state.range(0) == 0   ? "no change"
                   : state.range(0) == 1 ? "a battle frame"
                                         : "every pixel");
}
BENCHMARK(presentTimeDiff)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
