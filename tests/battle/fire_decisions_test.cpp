// When the enemy of each battle fires: its firing point over or beside the player's ship, and
// which weapons must be idle first.

#include <string>

#include "battle/enemy_movement.h"
#include "battle_fixture.h"

namespace korv::test {
namespace {

using FireDecisions = BattleTest;

// What one round of decisions launched, as letters: Laser, Shot, Rocket, Pellets, Missile,
// Bomb. Every launch sets its weapon's counter or flag afresh.
std::string launches(Game& game) {
    const BattleState before = game.battle;
    enemyFireDecisions(game);
    const BattleState& b = game.battle;
    std::string s;
    if (b.enemyLaserTimer != before.enemyLaserTimer) s += 'L';
    if (b.enemyShotTimer != before.enemyShotTimer) s += 'S';
    if (b.enemyRocketTimer != before.enemyRocketTimer) s += 'R';
    if (b.enemyPelletsFlying != before.enemyPelletsFlying) s += 'P';
    if (b.missileTimer != before.missileTimer) s += 'M';
    if (b.bombTimer != before.bombTimer) s += 'B';
    return s;
}

TEST_F(FireDecisions, FiringPointOverOrBesideThePlayer) {
    struct Case {
        int battle;
        int offset;  // the firing point (enemyX + aim) minus playerX
        std::string fired;
    };
    // The laser needs the point strictly inside the ship, the shot and the rocket strictly
    // outside it: with the point right on either edge neither fires.
    const Case cases[] = {
        {1, 0, ""},     {1, 1, "L"},   {1, 41, "L"},   {1, 42, ""},   {1, -1, "S"},   {1, 43, "S"},
        {2, 0, ""},     {2, 1, "L"},   {2, 43, "L"},   {2, 44, ""},   {2, -1, "R"},   {2, 45, "R"},
        {3, 0, "SP"},   {3, 1, "LSP"}, {3, 43, "LSP"}, {3, 44, "SP"}, {4, 0, "SM"},   {4, 1, "LSM"},
        {4, 43, "LSM"}, {4, 44, "SM"}, {5, 0, "PB"},   {5, 1, "LPB"}, {5, 43, "LPB"}, {5, 44, "PB"},
    };
    const int aim[] = {14, 22, 29, 32, 43};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battle * 1000 + c.offset);
        start(c.battle);
        b.playerX = 300;
        b.enemyX = static_cast<std::int16_t>(300 + c.offset - aim[c.battle - 1]);
        EXPECT_EQ(launches(game), c.fired);
    }
}

TEST_F(FireDecisions, EachWeaponWaitsUntilItIsIdle) {
    struct Case {
        int battle;
        int offset;
        void (*busy)(BattleState&);
        std::string fired;
    };
    // An idle laser counter rests at -1 or 0; the counters the shot, pellets, missile and
    // bomb are tested by must be exactly 0, and the rocket and missile wait for their blast.
    const Case cases[] = {
        {1, 10, [](BattleState& b) { b.enemyLaserTimer = -1; }, "L"},
        {1, 10, [](BattleState& b) { b.enemyLaserTimer = 1; }, ""},
        {1, -5, [](BattleState& b) { b.enemyShotTimer = 1; }, ""},
        {2, -5, [](BattleState& b) { b.enemyRocketBlast = 2; }, ""},
        {2, -5, [](BattleState& b) { b.enemyRocketTimer = 1; }, ""},
        {3, -5, [](BattleState& b) { b.enemyPelletsFlying = 1; }, "S"},
        {3, -5, [](BattleState& b) { b.enemyShotTimer = 5; }, "P"},
        {4, -5, [](BattleState& b) { b.enemyShotTimer = 5; }, "M"},
        {4, -5, [](BattleState& b) { b.missileBlast = 3; }, "S"},
        {4, -5, [](BattleState& b) { b.missileTimer = 5; }, "S"},
        {5, -5, [](BattleState& b) { b.enemyPelletsFlying = 1; }, "B"},
        {5, -5, [](BattleState& b) { b.bombTimer = 5; }, "P"},
    };
    const int aim[] = {14, 22, 29, 32, 43};
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        start(c.battle);
        b.playerX = 300;
        b.enemyX = static_cast<std::int16_t>(300 + c.offset - aim[c.battle - 1]);
        c.busy(b);
        EXPECT_EQ(launches(game), c.fired);
    }
}

}  // namespace
}  // namespace korv::test
