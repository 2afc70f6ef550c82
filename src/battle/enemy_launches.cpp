#include "battle/enemy_weapons.h"

namespace korv {
namespace {

std::int16_t i16(int v) {
    return static_cast<std::int16_t>(v);
}

// Kept: a shot leaves the middle of the enemy's span rounded to the nearest pixel, a half to
// the even neighbour, so 229.5 and 230.5 both fire from 230
// (test: EnemyLaunch.StartPositionsByBattle).
int middleOfEnemy(const BattleState& b) {
    const int twice = 2 * b.enemyX + b.enemyWidth;
    if (twice % 2 == 0) return twice / 2;
    const int below = (twice - 1) / 2;
    return below % 2 == 0 ? below : below + 1;
}

struct LaserStart {
    int x1, x2;       // beam x relative to enemyX; x1 < 0: one beam from the middle
    int yBelowEnemy;  // start y relative to enemyY (one beam: the ship's lower edge)
    int timer;
};

// By battle 1-5 and the duel.
// Kept: the odd counters of battles 1 and 2 end the beam in the frame of its last move, the
// even ones a frame after it
// (tests: EnemyTiming.LaserBeamsFallTwentyPixelsAFrame, DuelVariant.FlightsOfBothShips).
constexpr LaserStart kLaserStarts[] = {
    {-1, -1, 0, 36},  {-1, -1, 0, 37},  {10, 50, 62, 34},
    {12, 52, 72, 32}, {20, 67, 82, 30}, {10, 32, 52, 34},
};

}  // namespace

void launchEnemyLaser(Game& game) {
    BattleState& b = game.battle;
    const int n = game.pilot.battleNumber;
    if (n < 1 || n > 6) return;
    const LaserStart& start = kLaserStarts[n - 1];
    if (start.x1 < 0) {
        // One beam from the middle, starting at the ship's lower edge.
        b.enemyLaserX = i16(middleOfEnemy(b));
        b.enemyLaserY = i16(b.enemyY + b.enemyHeight);
        game.screen.put(game.sprites.enemyLaserSprite, b.enemyLaserX, b.enemyLaserY);
    } else {
        b.enemyLaserX = i16(b.enemyX + start.x1);
        b.enemyLaser2X = i16(b.enemyX + start.x2);
        b.enemyLaserY = i16(b.enemyY + start.yBelowEnemy);
        game.screen.put(game.sprites.enemyLaserSprite, b.enemyLaserX, b.enemyLaserY);
        game.screen.put(game.sprites.enemyLaserSprite, b.enemyLaser2X, b.enemyLaserY);
    }
    b.enemyLaserTimer = i16(start.timer);
}

void launchEnemyShot(Game& game) {
    BattleState& b = game.battle;
    b.enemyShotX = i16(middleOfEnemy(b));
    b.enemyShotY = 52;
    b.enemyShotTimer = 39;
    game.screen.put(game.sprites.enemyShotSprite, b.enemyShotX, b.enemyShotY);
}

void launchEnemyPellets(Game& game) {
    BattleState& b = game.battle;
    int first = 0, y = 0;
    switch (game.pilot.battleNumber) {
        case 3:
            first = 15;
            y = b.enemyY + 65;
            break;
        case 5:
            first = 30;
            y = b.enemyY + 96;
            break;
        case 6:
            first = 8;
            y = 50;
            break;
        default:
            return;
    }
    // Kept: the duel's ship is narrower, yet its pellets start 12 pixels apart; battles 3 and 5
    // space theirs 9 (tests: DuelVariant.DuelLaunchPositions, EnemyLaunch.StartPositionsByBattle).
    const int gap = game.pilot.battleNumber == kDuelBattle ? 12 : 9;
    b.enemyPelletX1 = i16(b.enemyX + first);
    b.enemyPelletX2 = i16(b.enemyX + first + gap);
    b.enemyPelletX3 = i16(b.enemyX + first + 2 * gap);
    b.enemyPelletY = i16(y);
    for (int x : {b.enemyPelletX1, b.enemyPelletX2, b.enemyPelletX3})
        game.screen.put(game.sprites.pelletSprite, x, b.enemyPelletY);
    b.enemyPelletsFlying = 1;
}

void launchEnemyRocket(Game& game) {
    BattleState& b = game.battle;
    const bool duel = game.pilot.battleNumber == kDuelBattle;
    b.enemyRocketTimer = duel ? 25 : 38;
    b.enemyRocketX = i16(b.enemyX + (duel ? 19 : 20));
    b.enemyRocketY = 52;
    game.screen.put(game.sprites.enemyRocketSprite, b.enemyRocketX, b.enemyRocketY);
}

void launchMissile(Game& game) {
    BattleState& b = game.battle;
    b.missileX = i16(b.enemyX + 25);
    b.missileY = 85;
    b.missileTimer = 35;
    game.screen.put(game.sprites.missileSprite, b.missileX, b.missileY);
}

void launchBomb(Game& game) {
    BattleState& b = game.battle;
    b.bombX = i16(b.enemyX + 40);
    b.bombY = i16(b.enemyY + 95);
    b.bombTimer = 23;
    game.screen.put(game.sprites.bombSprite, b.bombX, b.bombY);
}

}  // namespace korv
