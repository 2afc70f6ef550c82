#pragma once

#include <cstdint>

namespace korv {

// Everything that moves in a battle (and in the duel, whose second ship uses the enemy
// fields). All 16-bit, all zero at program start. Flight counters are 0 when nothing of that
// kind is out, except the two laser timers, which idle at -1.
struct BattleState {
    std::int16_t enemyX = 0, enemyY = 0;
    std::int16_t enemyWidth = 0, enemyHeight = 0;
    std::int16_t playerX = 0, playerY = 0;
    std::int16_t enemyHull = 0, enemyMaxHull = 0;
    std::int16_t selectedWeapon = 0;  // 1 laser, 2 fragmentation cannon, 3 rockets, 4 pellets
    std::int16_t moveDir = 0;         // 0 standing, 1 right, 2 left; outlives the battle
    std::int16_t switchDelay = 0;

    std::int16_t laserX = 0, laser2X = 0, laserY = 0, laserTimer = 0;
    std::int16_t fragX = 0, fragY = 0, fragTimer = 0;
    std::int16_t rocketX = 0, rocketY = 0, rocketTimer = 0;
    std::int16_t rocketBlast = 0, rocketBlastRadius = 0;
    std::int16_t pelletX1 = 0, pelletX2 = 0, pelletX3 = 0, pelletY = 0, pelletsFlying = 0;

    std::int16_t enemyLaserX = 0, enemyLaser2X = 0, enemyLaserY = 0, enemyLaserTimer = 0;
    std::int16_t enemyShotX = 0, enemyShotY = 0, enemyShotTimer = 0;
    std::int16_t enemyPelletX1 = 0, enemyPelletX2 = 0, enemyPelletX3 = 0, enemyPelletY = 0;
    std::int16_t enemyPelletsFlying = 0;
    std::int16_t enemyRocketX = 0, enemyRocketY = 0, enemyRocketTimer = 0;
    std::int16_t enemyRocketBlast = 0, enemyRocketBlastRadius = 0;
    std::int16_t missileX = 0, missileY = 0, missileTimer = 0;
    std::int16_t missileBlast = 0, missileBlastRadius = 0;
    std::int16_t bombX = 0, bombY = 0, bombTimer = 0;
    std::int16_t stunTimer = 0;

    std::int16_t duelFragX = 0, duelFragY = 0, duelFragTimer = 0;
    std::int16_t secondWeapon = 0;

    // The patrol of battles 3-5: direction (0 right, 1 left) and frames until the enemy may
    // reconsider it. Both 0 when a mission loop starts.
    std::int16_t dodgeDir = 0;
    std::int16_t dodgeDelay = 0;

    bool operator==(const BattleState&) const = default;
};

}  // namespace korv
