// The reset between battles: everything in flight idles, the armament goes only with a new
// campaign, and the ship keeps its motion.

#include "battle_fixture.h"

namespace korv::test {
namespace {

using Reset = BattleTest;

// Battle number 0 stands for a new campaign and must empty the armament; 1, 3 and 6 must leave it
// whole. One sum covers all seven fields: 4 weapons at 1 each, 30 shells, 30 rockets and 60
// charges make 124.
TEST_F(Reset, DisarmsOnlyForANewCampaign) {
    for (int battle : {0, 1, 3, 6}) {
        SCOPED_TRACE(battle);
        // Arms the ship afresh in each round, since the round with battle 0 strips it. The number
        // under test is set afterwards, just before the reset.
        preparePracticeBattle(game, 1);
        p.battleNumber = static_cast<std::int16_t>(battle);
        resetBattle(game);
        const int armament = p.hasSecondLaser + p.hasFragCannon + p.hasRocketLauncher +
                             p.hasDisintegrator + p.fragShells + p.rockets + p.charges;
        EXPECT_EQ(armament, battle == 0 ? 0 : 1 + 1 + 1 + 1 + 30 + 30 + 60);
    }
}

TEST_F(Reset, IdlesEveryFlightAndKeepsPositionsAndMotion) {
    start(2);
    BattleState& s = b;
    // Pointers let the loop write the fields themselves. 5 is put in each so that a field the
    // reset skips shows up as not 0.
    for (std::int16_t* f :
         {&s.fragTimer, &s.enemyShotTimer, &s.laserTimer, &s.enemyLaserTimer, &s.rocketTimer,
          &s.enemyRocketTimer, &s.missileTimer, &s.bombTimer, &s.duelFragTimer, &s.rocketBlast,
          &s.enemyRocketBlast, &s.missileBlast, &s.rocketBlastRadius, &s.enemyRocketBlastRadius,
          &s.missileBlastRadius, &s.pelletsFlying, &s.enemyPelletsFlying, &s.stunTimer})
        *f = 5;
    // None of these is a value the reset would give, so a kept field and a reset one can be told
    // apart. laserX 321 is the middle of a ship at 300.
    s.selectedWeapon = 3, s.secondWeapon = 4;
    s.moveDir = 2, s.switchDelay = 3, s.playerX = 300, s.laserX = 321;
    game.dividerFlag = 1;
    resetBattle(game);
    // This list copies the values, so it has to be built after the reset. It names the same fields
    // as the list above; a field added to one belongs in both.
    for (std::int16_t f :
         {s.fragTimer, s.enemyShotTimer, s.laserTimer, s.enemyLaserTimer, s.rocketTimer,
          s.enemyRocketTimer, s.missileTimer, s.bombTimer, s.duelFragTimer, s.rocketBlast,
          s.enemyRocketBlast, s.missileBlast, s.rocketBlastRadius, s.enemyRocketBlastRadius,
          s.missileBlastRadius, s.pelletsFlying, s.enemyPelletsFlying, s.stunTimer})
        EXPECT_EQ(f, 0);
    // The weapons go back to 1, not to 0 like the timers.
    EXPECT_EQ(s.selectedWeapon, 1);
    EXPECT_EQ(s.secondWeapon, 1);
    EXPECT_EQ(game.dividerFlag, 0);
    EXPECT_EQ(s.moveDir, 2);
    EXPECT_EQ(s.switchDelay, 3);
    EXPECT_EQ(s.playerX, 300);
    EXPECT_EQ(s.laserX, 321);
}

TEST_F(Reset, SetUpGivesEachBattleItsEnemy) {
    struct Case {
        int battle, low, high, width, height, x;
    };
    // Hull bounds are inclusive: battle 1 has 30 possible values, 120 to 149, and battle 5 has
    // 200.
    const Case cases[] = {{1, 120, 149, 28, 38, 320},
                          {2, 200, 249, 44, 40, 320},
                          {3, 325, 399, 59, 52, 405},
                          {4, 475, 599, 66, 70, 405},
                          {5, 1010, 1209, 88, 86, 405}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battle);
        // Starts outside every range, so the first hull replaces both.
        int low = 100000, high = 0;
        for (int i = 0; i < 1000; ++i) {
            // The set-up seeds from the timer: let it tick on between battles.
            for (int turn = 0; turn < 60; ++turn) services.poll();
            // The hull varies from one set-up to the next, so 1000 of them are made: the exact
            // checks below pass only if both ends of the range turned up and nothing beyond them
            // did.
            start(c.battle);
            low = std::min<int>(low, b.enemyMaxHull), high = std::max<int>(high, b.enemyMaxHull);
            EXPECT_EQ(b.enemyHull, b.enemyMaxHull);
        }
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
        EXPECT_EQ(b.enemyWidth, c.width);
        EXPECT_EQ(b.enemyHeight, c.height);
        EXPECT_EQ(b.enemyX, c.x);
        EXPECT_EQ(b.enemyY, 10);
        EXPECT_EQ(b.playerX, 130);
        EXPECT_EQ(b.playerY, 439);
        EXPECT_EQ(b.selectedWeapon, 1);
    }
}

}  // namespace
}  // namespace korv::test
