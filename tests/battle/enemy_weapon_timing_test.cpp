// How the enemy's weapons fly and where they end, in frames of the real mission loop. The
// enemy is held in place before every frame so that its fire decisions stay predictable.

#include "battle/enemy_weapons.h"
#include "battle_fixture.h"

namespace korv::test {
namespace {

class EnemyTiming : public BattleTest {
  protected:
    // Runs frames with the enemy pinned at `enemyX` until `flying` turns false (or 80
    // frames); counts the frames in which y grew by `step`.
    template <typename Flying, typename Y>
    std::pair<int, int> fly(int enemyX, int step, Flying flying, Y y) {
        int moves = 0;
        int last = y();
        for (int i = 0; i < 80 && flying(); ++i) {
            b.enemyX = static_cast<std::int16_t>(enemyX);
            EXPECT_EQ(frame(), BattleOutcome::Continue);
            if (y() == last + step) {
                ++moves;
                last = y();
            }
        }
        EXPECT_FALSE(flying());
        return {moves, last};
    }
};

TEST_F(EnemyTiming, LaserBeamsFallTwentyPixelsAFrame) {
    struct Case {
        int battle, moves, endY;
    };
    const Case cases[] = {{1, 17, 388}, {2, 18, 410}, {3, 16, 392}, {4, 15, 382}, {5, 14, 372}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battle);
        start(c.battle);
        b.playerX = 500;  // far from the firing point: no second launch
        b.enemyX = 200;
        launchEnemyLaser(game);
        const auto [moves, endY] = fly(
            200, 20, [&] { return b.enemyLaserTimer > 0; }, [&] { return int{b.enemyLaserY}; });
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(endY, c.endY);
    }
}

TEST_F(EnemyTiming, ShotEndsAt432InTheFrameOfItsLastMove) {
    start(1);
    b.playerX = 300;
    b.enemyX = 300;  // shot's x = 314, over the ship: no shot relaunch
    launchEnemyShot(game);
    const auto [moves, endY] = fly(
        300, 10, [&] { return b.enemyShotTimer > 0; }, [&] { return int{b.enemyShotY}; });
    EXPECT_EQ(moves, 38);
    EXPECT_EQ(endY, 432);
}

TEST_F(EnemyTiming, PelletsFallUntilLevelWithThePlayer) {
    struct Case {
        int battle, moves, endY;
    };
    const Case cases[] = {{3, 36, 435}, {5, 33, 436}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battle);
        start(c.battle);
        frame();  // the enemy launches its pellets in the first frame
        ASSERT_EQ(b.enemyPelletsFlying, 1);
        int moves = 0, last = b.enemyPelletY;
        // The relaunch in the frame after the end puts them back at the top.
        while (moves < 60) {
            frame();
            if (b.enemyPelletY != last + 10) break;
            ++moves;
            last = b.enemyPelletY;
        }
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(last, c.endY);
    }
}

TEST_F(EnemyTiming, RocketMissileAndBombMoveCounts) {
    {
        SCOPED_TRACE("rocket");
        start(2);
        b.playerX = 300;
        b.enemyX = 300;  // rocket point over the ship: the rocket is not relaunched
        launchEnemyRocket(game);
        const auto [moves, endY] = fly(
            300, 10, [&] { return b.enemyRocketTimer > 0; }, [&] { return int{b.enemyRocketY}; });
        EXPECT_EQ(moves, 37);
        EXPECT_EQ(endY, 422);
    }
    {
        SCOPED_TRACE("missile");
        start(4);
        b.playerX = 418;  // under the missile's point (405 + 25 + 9 - 21): it hits
        frame();  // launched in the first frame; the hit's blast then holds back the next one
        ASSERT_EQ(b.missileTimer, 35);
        const auto [moves, endY] = fly(
            b.enemyX, 10, [&] { return b.missileTimer > 0; }, [&] { return int{b.missileY}; });
        EXPECT_EQ(moves, 34);
        EXPECT_EQ(endY, 425);
    }
    {
        SCOPED_TRACE("bomb");
        start(5);
        frame();
        ASSERT_EQ(b.bombTimer, 23);
        int frames = 0;
        int lastY = b.bombY;
        // Relaunched in the very frame it ends, so its last height is seen one move early.
        while (frames < 40) {
            b.enemyX = 405;
            frame();
            ++frames;
            if (b.bombTimer == 23) break;
            EXPECT_EQ(b.bombY, lastY + 15);
            lastY = b.bombY;
        }
        EXPECT_EQ(frames, 22);
        EXPECT_EQ(lastY + 15, 435);
    }
}

// The enemy's outer pellets drift 2 pixels a frame outwards whatever the player's spread
// setting, in every battle and the duel, and stop once past 130 or 620; the middle one keeps
// its x.
TEST_F(EnemyTiming, PelletsSpreadTwoPixelsAFrameUntilTheirLimits) {
    struct Case {
        int battle, x1, x3, steps, endX1, endX3;
    };
    const Case cases[] = {
        {3, 200, 218, 10, 180, 238},
        {5, 131, 619, 3, 129, 621},  // one step past each limit, then no more
        {6, 140, 600, 8, 130, 616},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battle);
        start(c.battle == 6 ? 3 : c.battle);
        p.battleNumber = static_cast<std::int16_t>(c.battle);
        p.spreadMode = 0;
        b.enemyPelletX1 = static_cast<std::int16_t>(c.x1);
        b.enemyPelletX2 = 300;
        b.enemyPelletX3 = static_cast<std::int16_t>(c.x3);
        b.enemyPelletY = 100;
        b.enemyPelletsFlying = 1;
        for (int i = 0; i < c.steps; ++i) enemyPelletsStep(game);
        ASSERT_EQ(b.enemyPelletsFlying, 1);
        EXPECT_EQ(b.enemyPelletX1, c.endX1);
        EXPECT_EQ(b.enemyPelletX2, 300);
        EXPECT_EQ(b.enemyPelletX3, c.endX3);
    }
}

}  // namespace
}  // namespace korv::test
