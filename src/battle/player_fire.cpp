#include "battle/player_fire.h"

namespace korv {
namespace {

// Kept: in the duel (battle 6) nothing is spent: both players fire without limit
// (test: Controls.AmmunitionIsSpentPerShotOnlyInTheCampaign).
bool spendsAmmunition(const Game& game) {
    return game.pilot.battleNumber < kDuelBattle;
}

// Flight counters by battle 1-5 and the duel.
// Kept: the laser's are even while the counter falls by two a frame in flight and the beam
// ends when it reads 1, so a beam ends the frame after its last move
// (test: Timing.LaserMovesHalfItsCounterAndEndsTheFrameAfterItsLastMove).
constexpr int kLaserTimer[] = {36, 36, 34, 32, 30, 36};
constexpr int kFragTimer[] = {39, 38, 37, 34, 33, 25};
constexpr int kRocketTimer[] = {39, 39, 38, 36, 34, 26};

int byBattle(const int (&table)[6], const Game& game) {
    const int n = game.pilot.battleNumber;
    return table[(n >= 1 && n <= 6 ? n : 6) - 1];
}

}  // namespace

void fireLaser(Game& game) {
    BattleState& b = game.battle;
    ScreenServices& s = game.screen;
    b.laserY = static_cast<std::int16_t>(b.playerY - 52);
    if (game.pilot.hasSecondLaser == 1) {
        b.laserX = static_cast<std::int16_t>(b.playerX + 11);
        b.laser2X = static_cast<std::int16_t>(b.playerX + 31);
        s.put(game.sprites.laserSprite, b.laserX, b.laserY);
        s.put(game.sprites.laserSprite, b.laser2X, b.laserY);
    } else {
        b.laserX = static_cast<std::int16_t>(b.playerX + 21);
        s.put(game.sprites.laserSprite, b.laserX, b.laserY);
    }
    b.laserTimer = static_cast<std::int16_t>(byBattle(kLaserTimer, game));
}

void fireFrag(Game& game) {
    BattleState& b = game.battle;
    ScreenServices& s = game.screen;
    if (spendsAmmunition(game)) --game.pilot.fragShells;
    // Every shell gets a fresh speckle picture, drawn in the panel's bottom corner, captured
    // and wiped again. Dots may fall on each other.
    for (int i = 0; i < 15; ++i) {
        const int x = s.random(6) + 1;  // x is drawn before y
        const int y = s.random(6) + 473;
        s.pixel(x, y, 11);
    }
    b.fragX = static_cast<std::int16_t>(b.playerX + 18);
    b.fragY = static_cast<std::int16_t>(b.playerY - 16);
    s.capture(game.sprites.fragSprite, 1, 473, 6, 478);
    s.filledBox(1, 473, 6, 478, 0);
    b.fragTimer = static_cast<std::int16_t>(byBattle(kFragTimer, game));
    s.put(game.sprites.fragSprite, b.fragX, b.fragY);
}

void fireRocket(Game& game) {
    BattleState& b = game.battle;
    b.rocketTimer = static_cast<std::int16_t>(byBattle(kRocketTimer, game));
    b.rocketX = static_cast<std::int16_t>(b.playerX + 20);
    b.rocketY = static_cast<std::int16_t>(b.playerY - 10);
    if (spendsAmmunition(game)) --game.pilot.rockets;
    game.screen.put(game.sprites.rocketSprite, b.rocketX, b.rocketY);
}

void firePellets(Game& game) {
    BattleState& b = game.battle;
    ScreenServices& s = game.screen;
    b.pelletX1 = static_cast<std::int16_t>(b.playerX + 8);
    b.pelletX2 = static_cast<std::int16_t>(b.playerX + 20);
    b.pelletX3 = static_cast<std::int16_t>(b.playerX + 32);
    b.pelletY = static_cast<std::int16_t>(b.playerY - 10);
    for (int x : {b.pelletX1, b.pelletX2, b.pelletX3})
        s.put(game.sprites.pelletSprite, x, b.pelletY);
    b.pelletsFlying = 1;
    if (spendsAmmunition(game))
        game.pilot.charges = static_cast<std::int16_t>(game.pilot.charges - 3);
}

}  // namespace korv
