// A fixed number of battle frames and nothing else, for a profiler: the same frames, the same
// pictures and the same instructions on every run, so callgrind's counts of two builds can be
// compared on a busy machine where times cannot.
//
//   valgrind --tool=callgrind build/benchmarks/battle_profile [BATTLE [FRAMES]]
//
// BATTLE 1-5 (default 5) is fought by the autopilot with a strong ship, as bench_battle's
// Battle/N; FRAMES (default 20000) frames are run, a new battle set up whenever one ends.
// Prints the frames run and the battles ended, which must read the same for both builds.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "../tests/battle/autopilot.h"
#include "../tests/support/real_pictures.h"
#include "battle/battle.h"
#include "battle/mission_loop.h"
#include "battle/practice.h"
#include "hosts/headless/headless_backend.h"
#include "platform/screen_services.h"
#include "state/game.h"

namespace {

void startBattle(korv::Game& game, int battle) {
    korv::preparePracticeBattle(game, battle);
    game.pilot.maxArmour = game.pilot.armour = 30000;
    game.pilot.speed = 7;
    korv::setUpBattle(game);
}

}  // namespace

int main(int argc, char** argv) {
    const int battle = argc > 1 ? std::atoi(argv[1]) : 5;
    const long frames = argc > 2 ? std::atol(argv[2]) : 20000;
    if (battle < 1 || battle > 5 || frames < 1) {
        std::fprintf(stderr, "usage: battle_profile [BATTLE 1-5 [FRAMES]]\n");
        return 2;
    }
    korv::HeadlessBackend backend;
    korv::ScreenServices services{backend, std::filesystem::temp_directory_path()};
    services.setMode();
    korv::Game game{services};
    game.settings.slowdown = 0;
    if (!korv::test::loadRealPictures(game)) {
        std::fprintf(stderr, "battle_profile: the pictures are not built\n");
        return 1;
    }
    korv::test::Autopilot pilot(game);
    backend.setInput(&pilot);
    startBattle(game, battle);
    long ended = 0;
    for (long i = 0; i < frames; ++i) {
        if (korv::battleFrame(game) != korv::BattleOutcome::Continue) {
            ++ended;
            startBattle(game, battle);
        }
    }
    std::printf("battle %d: %ld frames, %ld battles ended\n", battle, frames, ended);
    return 0;
}
