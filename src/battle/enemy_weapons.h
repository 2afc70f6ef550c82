#pragma once

#include "state/game.h"

namespace korv {

// The enemy's launches (the mission loops' fire decisions and the duel's second ship call
// them when the weapon is idle). Each sets its projectile's start and draws it.
void launchEnemyLaser(Game& game);
void launchEnemyShot(Game& game);
void launchEnemyPellets(Game& game);
void launchEnemyRocket(Game& game);
void launchMissile(Game& game);
void launchBomb(Game& game);

// The enemy's sub-steps of the projectile step, each idle while its weapon is.
void enemyLaserStep(Game& game);
void enemyShotStep(Game& game);
void enemyPelletsStep(Game& game);
void enemyRocketStep(Game& game);
void enemyRocketBlastStep(Game& game);
void missileStep(Game& game);
void bombStep(Game& game);
void missileBlastStep(Game& game);

}  // namespace korv
