#include <cstdint>
#include <string_view>

#include "duel/duel_screens.h"
#include "platform/cp866.h"

namespace korv {
namespace {

// Asks on a cleared screen, again and again, until the answer lies in min-max. Text that is
// no number at all gets the line input's own "Redo from start".
std::int16_t askNumber(Game& game, std::string_view prompt, int min, int max) {
    for (;;) {
        game.screen.clearScreen();
        const std::int16_t n = game.screen.inputInt16(prompt, true);
        if (n >= min && n <= max) return n;
    }
}

}  // namespace

Screen setUpDuel(Game& game) {
    game.firstPlayerWins = 0;
    game.secondPlayerWins = 0;
    game.pilot.maxArmour =
        askNumber(game, "Количество хелсов для первого игрока (<1000)"_cp, 1, 999);
    game.battle.enemyMaxHull =
        askNumber(game, "Количество хелсов для второго игрока (<1000)"_cp, 1, 999);
    game.pilot.speed = askNumber(game, "Скорость двигателей (2-8, стандарт - 4)"_cp, 2, 8);
    game.pilot.hasFragCannon = 1;
    game.pilot.hasRocketLauncher = 1;
    game.pilot.hasDisintegrator = 1;
    game.pilot.hasSecondLaser = 1;
    return Screen::Duel;
}

}  // namespace korv
