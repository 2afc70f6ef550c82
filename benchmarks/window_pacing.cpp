// Drives the window backend the way the game does and reports what it costs and how evenly
// it paces: the CPU used while the game only polls (a menu spinning on the key read, the
// banner's 2-second pause) and the periods of frames paced by waitFrame at 18.2 Hz.
//
//     window_pacing [--frames N] [--menu SECONDS] [--pause SECONDS] [--scale N]
//
// Run it under a display (benchmarks/window_cpu.sh uses Xvfb) or with SDL_VIDEODRIVER=dummy.

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/frame_pacing.h"
#include "hosts/sdl/sdl_backend.h"
#include "platform/fatal_error.h"
#include "platform/screen_services.h"
#include "state/game.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPeriodMs = 1000.0 / 18.2;

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU time over wall time for what `body` does, in percent of one core.
template <typename Body>
double cpuPercent(Body&& body) {
    const double cpu0 = cpuSeconds();
    const auto wall0 = Clock::now();
    body();
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    return 100.0 * (cpuSeconds() - cpu0) / wall;
}

void describeVideo() {
    std::printf("video driver: %s\n", SDL_GetCurrentVideoDriver());
    SDL_Window* window = SDL_GetWindowFromID(1);
    SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
    SDL_RendererInfo info{};
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0)
        std::printf("renderer: %s, vsync %s\n", info.name,
                    (info.flags & SDL_RENDERER_PRESENTVSYNC) ? "on" : "off");
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0)
        std::printf("display: %dx%d at %d Hz (0: unknown, presents capped at 60 Hz)\n", mode.w,
                    mode.h, mode.refresh_rate);
}

// A title menu with nothing pressed: the key read, over and over.
void spinLikeAMenu(korv::ScreenServices& s, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) s.readKey();
}

struct Pacing {
    std::vector<double> periodsMs;
    double cpu = 0;
};

// Battle-like frames: a little drawing, then the frame wait.
Pacing pacedFrames(korv::Game& game, int frames) {
    game.settings.slowdown = 1;
    for (int i = 0; i < 3; ++i) korv::waitFrame(game);  // onto the timer's steps
    Pacing p;
    std::vector<Clock::time_point> starts;
    starts.reserve(frames + 1);
    p.cpu = cpuPercent([&] {
        for (int f = 0; f <= frames; ++f) {
            const int x = 100 + (f % 400);
            game.screen.filledBox(x, 200, x + 40, 240, 1 + f % 15);
            korv::waitFrame(game);
            starts.push_back(Clock::now());
        }
    });
    for (std::size_t i = 1; i < starts.size(); ++i)
        p.periodsMs.push_back(
            std::chrono::duration<double, std::milli>(starts[i] - starts[i - 1]).count());
    return p;
}

void reportPacing(const Pacing& p) {
    std::vector<double> sorted = p.periodsMs;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const auto within = std::count_if(sorted.begin(), sorted.end(),
                                      [](double ms) { return std::abs(ms - kPeriodMs) <= 2.0; });
    std::printf("paced frames: %zu periods, median %.3f ms (target %.3f ms, off by %.3f%%)\n",
                sorted.size(), median, kPeriodMs, 100.0 * std::abs(median - kPeriodMs) / kPeriodMs);
    std::printf("  within 2 ms of the target: %.2f%%; shortest %.3f ms, longest %.3f ms\n",
                100.0 * static_cast<double>(within) / static_cast<double>(sorted.size()),
                sorted.front(), sorted.back());
    std::printf("  CPU while paced: %.2f%% of one core\n", p.cpu);
}

double argument(int argc, char** argv, const char* name, double fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::atof(argv[i + 1]);
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = static_cast<int>(argument(argc, argv, "--frames", 1000));
    const double menuSeconds = argument(argc, argv, "--menu", 5);
    const double pauseSeconds = argument(argc, argv, "--pause", 2);
    const int scale = static_cast<int>(argument(argc, argv, "--scale", 1));
    const auto dir = std::filesystem::temp_directory_path();
    try {
        auto backend = korv::makeSdlBackend(korv::WindowOptions{false, scale, dir});
        auto services = std::make_unique<korv::ScreenServices>(*backend, dir);
        auto game = std::make_unique<korv::Game>(*services);
        services->setMode();
        services->locate(15, 30);
        services->printText("window pacing");
        describeVideo();

        std::printf("menu (key read spinning) %.1f s: CPU %.2f%% of one core\n", menuSeconds,
                    cpuPercent([&] { spinLikeAMenu(*services, menuSeconds); }));
        std::printf("pause(%.1f s) (timer polling): CPU %.2f%% of one core\n", pauseSeconds,
                    cpuPercent([&] { services->pause(pauseSeconds); }));
        reportPacing(pacedFrames(*game, frames));
    } catch (const korv::FatalError& e) {
        std::fprintf(stderr, "window_pacing: %s\n", e.what());
        return 1;
    } catch (const korv::QuitRequest&) {
        std::fprintf(stderr, "window_pacing: the window was closed\n");
        return 1;
    }
    return 0;
}
