// The order of a battle frame: the outcome tests first, then the counters, and launches
// that first move in the next frame.

#include "battle/enemy_weapons.h"
#include "battle_fixture.h"
#include "state/screen.h"

namespace korv::test {
namespace {

using FrameOrder = BattleTest;

TEST_F(FrameOrder, DefeatIsTestedBeforeVictory) {
    struct Case {
        int battle, armour, enemyHull;
        BattleOutcome outcome;
    };
    const Case cases[] = {
        {1, 0, 0, BattleOutcome::Lost},       {1, -7, -3, BattleOutcome::Lost},
        {1, 1, 0, BattleOutcome::Won},        {1, 1, 1, BattleOutcome::Continue},
        {4, 1, -20, BattleOutcome::Won},      {5, 1, 150, BattleOutcome::Won},
        {5, 1, 151, BattleOutcome::Continue}, {5, 0, 150, BattleOutcome::Lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battle * 10000 + c.armour * 100 + c.enemyHull);
        start(c.battle);
        p.armour = static_cast<std::int16_t>(c.armour);
        b.enemyHull = static_cast<std::int16_t>(c.enemyHull);
        EXPECT_EQ(frame(), c.outcome);
    }
}

TEST_F(FrameOrder, LaserCountersComeToRestAtMinusOne) {
    start(1);
    b.playerX = 500;  // away from the enemy's laser
    EXPECT_EQ(b.laserTimer, 0);
    frame();
    EXPECT_EQ(b.laserTimer, -1);
    EXPECT_EQ(b.enemyLaserTimer, -1);
    frame();
    EXPECT_EQ(b.laserTimer, -1);
    EXPECT_EQ(b.enemyLaserTimer, -1);
}

TEST_F(FrameOrder, AnEnemyLaunchInFrameFFirstMovesInFramePlusOne) {
    start(3);
    frame();
    EXPECT_EQ(b.enemyPelletY, 75);  // launched at enemyY + 65 after the projectile step
    EXPECT_EQ(b.enemyShotY, 52);
    frame();
    EXPECT_EQ(b.enemyPelletY, 85);
    EXPECT_EQ(b.enemyShotY, 62);
}

TEST_F(FrameOrder, DamageShowsOnThePanelOfTheSameFrameAndEndsTheNext) {
    start(1);
    p.armour = 3;
    b.playerX = 300;
    b.enemyLaserX = 320, b.enemyLaserTimer = 2;  // ends in this frame's projectile step
    b.enemyX = 450;
    EXPECT_EQ(frame(), BattleOutcome::Continue);
    EXPECT_LE(p.armour, 1);
    EXPECT_EQ(frame(), BattleOutcome::Lost);
}

// A hit is not cut off at 0: the hull goes below it, and the panel drawn in the frame of the
// hit shows the minus sign in the place of the blank.
TEST_F(FrameOrder, AHitBelowZeroShowsItsMinusOnThatFramesPanel) {
    start(1);
    p.armour = 1;  // a beam takes 2-6
    b.playerX = 300;
    b.enemyLaserX = 320, b.enemyLaserTimer = 2;
    b.enemyX = 450;
    EXPECT_EQ(frame(), BattleOutcome::Continue);
    EXPECT_LT(p.armour, 0);
    EXPECT_EQ(services.textGrid().cell(3, 3), '-');
    EXPECT_EQ(frame(), BattleOutcome::Lost);
}

TEST_F(FrameOrder, RunBattleHandsTheOutcomeOnAsTheNextScreen) {
    struct EscapeSoon : InputSource {
        int turns = 0;
        void deliver(double, HostView& view) override {
            if (++turns == 100) view.keyboard.type('\x1b');
        }
    } escape;
    backend.setInput(&escape);
    preparePracticeBattle(game, 2);
    EXPECT_EQ(runBattle(game), Screen::MainMenu);
    backend.setInput(nullptr);
    p.battleNumber = 0;
    EXPECT_EQ(runBattle(game), Screen::MainMenu);  // no battle 0
}

}  // namespace
}  // namespace korv::test
