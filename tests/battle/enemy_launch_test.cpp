// Where each enemy weapon starts in each battle, and where its blast circles are centred.

#include <vector>

#include "battle/enemy_weapons.h"
#include "battle/player_projectiles.h"
#include "battle/projectile_step.h"
#include "battle_fixture.h"

namespace korv::test {
namespace {

class EnemyLaunch : public BattleTest {};

TEST_F(EnemyLaunch, StartPositionsByBattle) {
    struct Laser {
        int battle, enemyX, x1, x2, y, timer;
    };
    // The single beam of battles 1 and 2 leaves the middle of the ship's lower edge; enemyY is
    // 10 in every battle. A stale second x from an earlier battle (-1 here) stays untouched.
    const Laser lasers[] = {
        {1, 200, 214, -1, 48, 36},  {2, 200, 222, -1, 50, 37},  {3, 200, 210, 250, 72, 34},
        {4, 200, 212, 252, 82, 32}, {5, 200, 220, 267, 92, 30},
    };
    for (const Laser& c : lasers) {
        SCOPED_TRACE(c.battle);
        start(c.battle);
        b.enemyX = static_cast<std::int16_t>(c.enemyX);
        b.enemyLaser2X = -1;
        launchEnemyLaser(game);
        EXPECT_EQ(b.enemyLaserX, c.x1);
        EXPECT_EQ(b.enemyLaser2X, c.x2);
        EXPECT_EQ(b.enemyLaserY, c.y);
        EXPECT_EQ(b.enemyLaserTimer, c.timer);
    }

    struct Shot {
        int battle, enemyX, x;
    };
    // The middle of the span, a half rounded to the even neighbour: battle 3's ship is 59
    // wide, so 229.5 and 230.5 both give 230 and 231.5 gives 232.
    const Shot shots[] = {
        {1, 200, 214}, {3, 200, 230}, {3, 201, 230}, {3, 202, 232}, {4, 200, 233},
    };
    for (const Shot& c : shots) {
        SCOPED_TRACE(c.battle * 1000 + c.enemyX);
        start(c.battle);
        b.enemyX = static_cast<std::int16_t>(c.enemyX);
        launchEnemyShot(game);
        EXPECT_EQ(b.enemyShotX, c.x);
        EXPECT_EQ(b.enemyShotY, 52);
        EXPECT_EQ(b.enemyShotTimer, 39);
    }

    struct Pellets {
        int battle, x1, x2, x3, y;
    };
    const Pellets pellets[] = {{3, 215, 224, 233, 75}, {5, 230, 239, 248, 106}};
    for (const Pellets& c : pellets) {
        SCOPED_TRACE(c.battle);
        start(c.battle);
        b.enemyX = 200;
        launchEnemyPellets(game);
        EXPECT_EQ(b.enemyPelletX1, c.x1);
        EXPECT_EQ(b.enemyPelletX2, c.x2);
        EXPECT_EQ(b.enemyPelletX3, c.x3);
        EXPECT_EQ(b.enemyPelletY, c.y);
        EXPECT_EQ(b.enemyPelletsFlying, 1);
    }

    start(2);
    b.enemyX = 200;
    launchEnemyRocket(game);
    EXPECT_EQ(b.enemyRocketX, 220);
    EXPECT_EQ(b.enemyRocketY, 52);
    EXPECT_EQ(b.enemyRocketTimer, 38);

    start(4);
    b.enemyX = 200;
    launchMissile(game);
    EXPECT_EQ(b.missileX, 225);
    EXPECT_EQ(b.missileY, 85);
    EXPECT_EQ(b.missileTimer, 35);

    start(5);
    b.enemyX = 200;
    launchBomb(game);
    EXPECT_EQ(b.bombX, 240);
    EXPECT_EQ(b.bombY, 105);
    EXPECT_EQ(b.bombTimer, 23);
}

// The first circle of a blast has radius 0: it is the one pixel at the blast's centre, drawn
// in colour 11 straight over whatever lies there.
TEST_F(EnemyLaunch, BlastsAreCentredOnTheirProjectile) {
    start(4);
    services.clearScreen();
    services.filledBox(300, 300, 320, 320, 4);
    b.rocketX = 300, b.rocketY = 100, b.rocketBlast = 1, b.rocketBlastRadius = 0;
    b.enemyRocketX = 400, b.enemyRocketY = 200, b.enemyRocketBlast = 1;
    b.enemyRocketBlastRadius = 0;
    b.missileX = 300, b.missileY = 300, b.missileBlast = 1, b.missileBlastRadius = 0;
    rocketBlastStep(game);
    enemyRocketBlastStep(game);
    missileBlastStep(game);
    const Framebuffer& fb = services.framebuffer();
    EXPECT_EQ(fb.at(303, 110), 11);
    EXPECT_EQ(fb.at(403, 210), 11);
    EXPECT_EQ(fb.at(309, 309), 11);
    EXPECT_EQ(fb.at(310, 309), 4);  // not an exclusive-or: the box around it is untouched
    // The next frame's circle has radius 1.
    missileBlastStep(game);
    EXPECT_EQ(fb.at(310, 309), 11);
    EXPECT_EQ(fb.at(309, 309), 11);
    EXPECT_EQ(b.missileBlast, 3);
    EXPECT_EQ(b.missileBlastRadius, 2);
}

// The rocket's and the missile's blasts both draw their first circle in the frame of the hit.
TEST_F(EnemyLaunch, EnemyBlastsStartInTheFrameOfTheHit) {
    start(4);
    b.playerX = 300;  // aim 321: both points are over the ship already
    b.enemyRocketX = 316, b.enemyRocketY = 400, b.enemyRocketTimer = 2;
    b.missileX = 312, b.missileY = 400, b.missileTimer = 2;
    stepProjectiles(game);
    EXPECT_EQ(b.enemyRocketTimer, 0);
    EXPECT_EQ(b.missileTimer, 0);
    EXPECT_EQ(b.enemyRocketBlast, 2);
    EXPECT_EQ(b.missileBlast, 2);
}

// A bomb hit kills the controls in the frame of the hit and the 19 frames after it: a ship
// flying right stands still for 20 frames, then flies on.
TEST_F(EnemyLaunch, BombHitStunsTheControlsForTwentyFrames) {
    start(5);
    b.playerX = 300;
    b.moveDir = 1;
    b.bombX = 311, b.bombY = 420, b.bombTimer = 2;  // ends over the ship, even after a wobble
    std::vector<int> moved;
    for (int i = 0; i < 22; ++i) {
        const int x = b.playerX;
        frame();
        moved.push_back(b.playerX - x);
    }
    EXPECT_EQ(b.bombTimer, 23 - 21);  // the next bomb, launched in the frame of the hit
    const std::vector<int> expected = [] {
        std::vector<int> v(20, 0);
        v.push_back(4), v.push_back(4);
        return v;
    }();
    EXPECT_EQ(moved, expected);
}

}  // namespace
}  // namespace korv::test
