#include "battle/mission_rules.h"

#include <array>

namespace korv {
namespace {

constexpr std::array<MissionRules, 5> kMissions = {{
    // range, base, width, height, startX, step, chance, split, span, victory
    {30, 120, 28, 38, 320, 0, 0, 0, 0, 0},
    {50, 200, 44, 40, 320, 0, 0, 0, 0, 0},
    {75, 325, 59, 52, 405, 3, 5, 29, 59, 0},
    {125, 475, 66, 70, 405, 2, 4, 32, 65, 0},
    // Kept: the flagship is beaten once its hull is down to 150, not 0: it turns and flees
    // (test: FrameOrder.DefeatIsTestedBeforeVictory).
    {200, 1010, 88, 86, 405, 1, 4, 43, 87, 150},
}};

}  // namespace

const MissionRules& missionRules(int battle) {
    return kMissions.at(battle - 1);
}

const SpriteBuffer* enemySprite(const Game& game) {
    const Sprites& s = game.sprites;
    switch (game.pilot.battleNumber) {
        case 1:
            return &s.enemyShip1;
        case 2:
            return &s.enemyShip2;
        case 3:
            return &s.enemyShip3;
        case 4:
            return &s.enemyShip4;
        case 5:
            return &s.enemyShip5;
        default:
            return nullptr;
    }
}

}  // namespace korv
