// What the battle leaves on the screen: every flight erases itself, blasts end clean, each
// shell has a picture of its own, and puts past the right edge are clipped.

#include <functional>

#include "battle/enemy_weapons.h"
#include "battle/player_fire.h"
#include "battle/projectile_step.h"
#include "battle_fixture.h"

namespace korv::test {
namespace {

class BattleScreen : public BattleTest {
  protected:
    // The projectile step alone, with the loop's laser counters, until nothing flies.
    void flyOut() {
        for (int i = 0; i < 100; ++i) {
            if (b.laserTimer >= 0) --b.laserTimer;
            if (b.enemyLaserTimer >= 0) --b.enemyLaserTimer;
            stepProjectiles(game);
        }
    }
    const Framebuffer& fb() { return services.framebuffer(); }
};

TEST_F(BattleScreen, EveryFlightLeavesTheScreenAsItFoundIt) {
    struct Case {
        const char* name;
        int battle;
        std::function<void(Game&)> launch;
    };
    const Case cases[] = {
        {"laser", 1, fireLaser},
        {"shell", 2, fireFrag},
        {"rocket", 3, fireRocket},
        {"pellets", 4, firePellets},
        {"enemy laser", 3, launchEnemyLaser},
        {"enemy shot", 1, launchEnemyShot},
        {"enemy pellets", 5, launchEnemyPellets},
        {"enemy rocket", 2, launchEnemyRocket},
        {"missile", 4, launchMissile},
        {"bomb", 5, launchBomb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.battle);
        giveSpritesPictures(game);
        setUpBattle(game);
        // Out of reach of one another: nothing hits, so no blast is left behind.
        b.playerX = 130;
        b.enemyX = 480;
        const Framebuffer before = fb();
        c.launch(game);
        EXPECT_NE(before.pixels, fb().pixels);
        flyOut();
        EXPECT_EQ(before.pixels, fb().pixels);
    }
}

TEST_F(BattleScreen, BlastsOverBlackEndBlack) {
    if (!loadRealPictures(game)) GTEST_SKIP() << "the ship pictures are not built";
    start(2);
    services.clearScreen();
    b.rocketX = 300, b.rocketY = 200, b.rocketBlast = 1;
    b.enemyRocketX = 400, b.enemyRocketY = 300, b.enemyRocketBlast = 1;
    b.missileX = 200, b.missileY = 300, b.missileBlast = 1;
    bool drew = false;
    for (int i = 0; i < 9; ++i) {
        stepProjectiles(game);
        for (std::uint8_t px : fb().pixels) drew = drew || px != 0;
    }
    EXPECT_TRUE(drew);
    EXPECT_EQ(b.rocketBlast + b.enemyRocketBlast + b.missileBlast, 0);
    const Framebuffer black{};
    EXPECT_EQ(fb().pixels, black.pixels);
}

TEST_F(BattleScreen, EachShellGetsAFreshSpecklePictureAndTheCornerIsWiped) {
    start(1);
    services.clearScreen();
    int differing = 0;
    std::vector<std::uint8_t> last;
    for (int shot = 0; shot < 5; ++shot) {
        b.playerX = 300;
        fireFrag(game);
        const SpriteBuffer& s = game.sprites.fragSprite;
        ASSERT_EQ(s.width(), 6);
        ASSERT_EQ(s.height(), 6);
        std::vector<std::uint8_t> dots;
        int lit = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                dots.push_back(s.at(x, y));
                EXPECT_TRUE(s.at(x, y) == 0 || s.at(x, y) == 11);
                lit += s.at(x, y) == 11;
            }
        EXPECT_GE(lit, 1);
        EXPECT_LE(lit, 15);
        if (dots != last) ++differing;
        last = dots;
        for (int y = 473; y <= 478; ++y)
            for (int x = 1; x <= 6; ++x) EXPECT_EQ(fb().at(x, y), 0);
        b.fragTimer = 0;
        services.put(s, b.fragX, b.fragY);  // take the shell off again
    }
    EXPECT_EQ(differing, 5);
}

TEST_F(BattleScreen, ShipsAtTheRightEdgeAreClippedAndRestored) {
    start(2);
    giveSpritesPictures(game);
    services.clearScreen();
    const Framebuffer before = fb();
    b.enemyX = 596;   // the 45-pixel enemy of battle 2 would end at x 640
    b.playerX = 597;  // and the 44-pixel ship at speed 3 too
    drawBattleScreen(game);
    EXPECT_NE(fb().at(639, 10), 0);
    EXPECT_NE(fb().at(639, 439), 0);
    services.put(game.sprites.enemyShip2, b.enemyX, b.enemyY);
    services.put(game.sprites.playerShip, b.playerX, b.playerY);
    EXPECT_EQ(fb().at(639, 10), 0);
    EXPECT_EQ(fb().at(639, 439), 0);
    EXPECT_EQ(fb().at(620, 20), before.at(620, 20));
}

TEST_F(BattleScreen, BattleScreenFrame) {
    start(1);
    services.clearScreen();
    drawBattleScreen(game);
    struct Px {
        int x, y, colour;
    };
    const Px pixels[] = {
        {120, 0, 8},  {120, 479, 8}, {0, 240, 10}, {119, 479, 10}, {60, 54, 9},
        {1, 30, 8},   {118, 107, 8}, {60, 108, 9}, {60, 162, 9},   {60, 216, 9},
        {60, 163, 8}, {60, 215, 8},  {60, 300, 0},
    };
    for (const Px& p : pixels) EXPECT_EQ(fb().at(p.x, p.y), p.colour) << p.x << "," << p.y;
}

}  // namespace
}  // namespace korv::test
