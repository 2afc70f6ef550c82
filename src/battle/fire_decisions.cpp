#include "battle/enemy_movement.h"
#include "battle/enemy_weapons.h"

namespace korv {
namespace {

// The laser fires when the enemy's firing point is strictly over the player's ship.
bool overPlayer(const BattleState& b, int aim, int shipWidth) {
    const int point = b.enemyX + aim;
    return b.playerX < point && point < b.playerX + shipWidth;
}

// The shot and the rocket fire when the firing point is strictly beside the ship.
// Kept: a point right on either edge is neither over nor beside it, so there the enemy fires
// none of the three (test: FireDecisions.FiringPointOverOrBesideThePlayer).
bool besidePlayer(const BattleState& b, int aim, int shipWidth) {
    const int point = b.enemyX + aim;
    return point < b.playerX || point > b.playerX + shipWidth;
}

}  // namespace

void enemyFireDecisions(Game& game) {
    const BattleState& b = game.battle;
    switch (game.pilot.battleNumber) {
        case 1:
            if (b.enemyLaserTimer <= 0 && overPlayer(b, 14, 42)) launchEnemyLaser(game);
            if (b.enemyShotTimer <= 0 && besidePlayer(b, 14, 42)) launchEnemyShot(game);
            break;
        case 2:
            if (b.enemyLaserTimer <= 0 && overPlayer(b, 22, 44)) launchEnemyLaser(game);
            if (b.enemyRocketTimer <= 0 && b.enemyRocketBlast == 0 && besidePlayer(b, 22, 44))
                launchEnemyRocket(game);
            break;
        case 3:
            if (b.enemyLaserTimer <= 0 && overPlayer(b, 29, 44)) launchEnemyLaser(game);
            if (b.enemyPelletsFlying == 0) launchEnemyPellets(game);
            if (b.enemyShotTimer == 0) launchEnemyShot(game);
            break;
        case 4:
            if (b.enemyLaserTimer <= 0 && overPlayer(b, 32, 44)) launchEnemyLaser(game);
            if (b.enemyShotTimer == 0) launchEnemyShot(game);
            if (b.missileTimer == 0 && b.missileBlast == 0) launchMissile(game);
            break;
        case 5:
            if (b.enemyLaserTimer <= 0 && overPlayer(b, 43, 44)) launchEnemyLaser(game);
            if (b.enemyPelletsFlying == 0) launchEnemyPellets(game);
            if (b.bombTimer == 0) launchBomb(game);
            break;
        default:
            break;
    }
}

}  // namespace korv
