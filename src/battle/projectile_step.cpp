#include "battle/projectile_step.h"

#include "battle/enemy_weapons.h"
#include "battle/player_projectiles.h"

namespace korv {

void stepProjectiles(Game& game, ProjectileStep duelStep) {
    // Kept: the order is part of the game: the player's ends come before their flights (a shot
    // ends the frame after its last move), the enemy's rocket blast starts in the frame of its
    // hit, and the player's rocket blast runs last, so its first circle too shows in the hit's
    // frame and a new rocket leaves in the frame the blast ends
    // (tests: Timing.RocketBlastDrawsSixCirclesFromTheFrameOfTheHit,
    // EnemyLaunch.EnemyBlastsStartInTheFrameOfTheHit,
    // Timing.ANewRocketLeavesInTheFrameTheBlastEnds).
    laserStepEnd(game);
    fragStepEnd(game);
    rocketStepEnd(game);
    pelletsStep(game);
    laserStepFlight(game);
    enemyLaserStep(game);
    fragStepFlight(game);
    if (duelStep) duelStep(game);
    enemyShotStep(game);
    enemyPelletsStep(game);
    enemyRocketStep(game);
    enemyRocketBlastStep(game);
    rocketStepFlight(game);
    missileStep(game);
    bombStep(game);
    missileBlastStep(game);
    rocketBlastStep(game);
}

}  // namespace korv
