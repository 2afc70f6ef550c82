// What a journal's checks cost: one check (the screen and the changeable files hashed, the
// files read from the disk as a replay reads them), and a headless replay of a recorded
// session with its checks and without them.
//
//   build/bench_journal                   (or --benchmark_filter=Replay)
//
// "checks" is the number in the session's journal; compare the two Replay lines' times.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "hosts/headless/headless_backend.h"
#include "hosts/headless/script.h"
#include "hosts/journal/journal.h"
#include "hosts/journal/journal_check.h"
#include "hosts/journal/recording_backend.h"
#include "hosts/journal/replay_backend.h"
#include "platform/cp866.h"
#include "platform/fatal_error.h"
#include "platform/screen_services.h"
#include "screens.h"
#include "state/game.h"

namespace korv {
namespace {

namespace fs = std::filesystem;

// A scratch directory with the changeable files a played game has: settings, records and
// three saved pilots.
struct Directory {
    Directory() : path(fs::temp_directory_path() / "korv_bench_journal") {
        fs::remove_all(path);
        fs::create_directories(path);
        write("setup.ini", utf8ToCp866("Максимальное кол-во звезд:  600\r\nЗадержка:  1\r\n"));
        write("topscore.rec", std::string(36, 'r'));
        for (const char* slot : {"0", "1", "2"}) write(slot, std::string(220, 's'));
    }
    ~Directory() { fs::remove_all(path); }
    void write(const std::string& name, const std::string& bytes) const {
        std::FILE* f = std::fopen((path / name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    fs::path path;
};

void Check(benchmark::State& state) {
    Directory dir;
    auto screen = std::make_unique<Framebuffer>();
    for (std::size_t i = 0; i < screen->pixels.size(); ++i) screen->pixels[i] = i % 16;
    for (auto _ : state) benchmark::DoNotOptimize(sessionCheck(*screen, dir.path));
}
BENCHMARK(Check);

// A practice battle flown and fired for half a minute of game time, recorded headless.
constexpr const char* kSession =
    "wait 14\ndown Right\nwait 1\nup Right\ndown Ctrl\nwait 10\nup Ctrl\ndown Left\nwait 10\n";

Journal recordSession(const Directory& dir) {
    const fs::path file = dir.path / "journal.txt";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    {
        HeadlessBackend headless;
        ScriptInput script(parseScript(kSession, "session"), dir.path, "session");
        headless.setInput(&script);
        Journal head;
        head.gameVersion = "bench";
        head.battle = 1;
        head.files = readChangeableFiles(FileChannels(dir.path));
        RecordingBackend recorder(
            headless, {out, "journal", dir.path, [](const std::string& m) { throw FatalError(m); }},
            head);
        ScreenServices services(recorder, dir.path);
        services.files().setContentDirectory(KORVALIDY_GAME_DIR);
        Game game(services, StartOptions{1});
        try {
            runGame(game);
        } catch (const QuitRequest&) {
        }
        recorder.finish(services.framebuffer());
    }
    std::fclose(out);
    return loadJournal(file);
}

void Replay(benchmark::State& state) {
    Directory dir;
    Journal journal = recordSession(dir);
    long checks = 0;
    for (const JournalEvent& e : journal.events) checks += e.kind == 'c';
    if (state.range(0) == 0) std::erase_if(journal.events, [](auto& e) { return e.kind == 'c'; });
    for (auto _ : state) {
        ReplayBackend replay(journal, nullptr, dir.path);
        ScreenServices services(replay, dir.path);
        services.files().setContentDirectory(KORVALIDY_GAME_DIR);
        restoreChangeableFiles(services.files(), journal.files);
        Game game(services, StartOptions{journal.battle});
        try {
            runGame(game);
        } catch (const QuitRequest&) {
        }
    }
    state.counters["checks"] = static_cast<double>(state.range(0) ? checks : 0);
}
BENCHMARK(Replay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
