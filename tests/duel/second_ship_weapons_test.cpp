// The second ship's buttons: the left one alone fires the selected weapon when it is ready,
// the right one alone changes the weapon every fourth frame, both together do nothing.

#include <set>
#include <vector>

#include "battle/projectile_step.h"
#include "duel/duel_fixture.h"
#include "duel/duel_frag_step.h"

namespace korv::test {
namespace {

constexpr int kLeft = 1, kRight = 2, kBoth = 3, kMiddle = 4;

class SecondShipWeapons : public DuelTest {
  protected:
    void SetUp() override { startFight(4); }
    // Whether weapon w of the second ship has something in flight.
    bool flying(int w) const {
        switch (w) {
            case 1:
                return b.enemyLaserTimer > 0;
            case 2:
                return b.duelFragTimer > 0;
            case 3:
                return b.enemyRocketTimer > 0;
            default:
                return b.enemyPelletsFlying != 0;
        }
    }
    // A launch is the frame in which the weapon's start value appears.
    bool launched(int w) const {
        switch (w) {
            case 1:
                return b.enemyLaserTimer == 34;
            case 2:
                return b.duelFragTimer == 26;
            case 3:
                return b.enemyRocketTimer == 25;
            default:
                return b.enemyPelletsFlying != 0 && b.enemyPelletY == 50;
        }
    }
};

TEST_F(SecondShipWeapons, BothButtonsOrTheMiddleOneDoNothing) {
    for (int buttons : {kBoth, kMiddle, kMiddle | kLeft}) {
        SCOPED_TRACE(buttons);
        holdButtons(buttons);
        frames(20);
        EXPECT_EQ(b.secondWeapon, 1);
        EXPECT_FALSE(flying(1));
    }
}

TEST_F(SecondShipWeapons, TheRightButtonHeldChangesTheWeaponEveryFourthFrame) {
    holdButtons(kRight);
    std::vector<int> seen;
    for (int i = 0; i < 13; ++i) {
        frames(1);
        seen.push_back(b.secondWeapon);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 1}));
    EXPECT_FALSE(flying(1) || flying(2) || flying(3) || flying(4));
}

// The frames between two launches with the left button held: the refire comes in the very
// frame in which the flight before has ended.
TEST_F(SecondShipWeapons, TheLeftButtonHeldRefiresInTheFirstReadyFrame) {
    struct Case {
        int weapon;
        int playerX;  // 500 is out of every weapon's way
        int framesBetween;
    };
    // Laser 34: a move and a count-down every frame, the end one frame after the 16th move;
    // shell 26 and rocket 25: the flight ends in the frame of its last move (25th, 24th);
    // pellets: 26 moves from y 50, the end in the frame after. A rocket that hits waits for
    // its blast, which ends five frames after the hit.
    const Case cases[] = {{1, 500, 17}, {2, 500, 25}, {3, 500, 24}, {3, 300, 29}, {4, 500, 27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weapon " << c.weapon << " at " << c.playerX);
        startFight(4);
        b.playerX = static_cast<std::int16_t>(c.playerX);
        b.secondWeapon = static_cast<std::int16_t>(c.weapon);
        holdButtons(kLeft);
        std::vector<int> launches;
        for (int f = 1; f <= 2 * c.framesBetween + 1; ++f) {
            frames(1);
            if (launched(c.weapon)) launches.push_back(f);
        }
        EXPECT_EQ(launches, (std::vector<int>{1, 1 + c.framesBetween, 1 + 2 * c.framesBetween}));
    }
}

TEST_F(SecondShipWeapons, AClickWhileTheWeaponFliesIsNotKept) {
    for (int w = 1; w <= 4; ++w) {
        SCOPED_TRACE(w);
        startFight(4);
        b.playerX = 500;
        b.secondWeapon = static_cast<std::int16_t>(w);
        holdButtons(kLeft);
        frames(1);
        holdButtons(0);
        frames(5);
        holdButtons(kLeft);  // clicked while the weapon is out
        frames(1);
        EXPECT_FALSE(launched(w));
        holdButtons(0);
        for (int f = 0; f < 60; ++f) {
            frames(1);
            ASSERT_FALSE(launched(w)) << "frame " << f;
        }
        holdButtons(kLeft);
        frames(1);
        EXPECT_TRUE(launched(w));
    }
}

// Launched from the second ship at 300: where each weapon starts and how far it falls in the
// next frame.
TEST_F(SecondShipWeapons, EachWeaponLaunchesAtItsDuelPlaceAndSpeed) {
    struct Case {
        int weapon;
        std::vector<int> xs;  // the projectile's x (or the beams' or pellets' x)
        int y;
        int fall;  // pixels in the frame after the launch
    };
    const Case cases[] = {
        {1, {310, 332}, 62, 20},
        {2, {318}, 62, 15},
        {3, {319}, 52, 15},
        {4, {308, 320, 332}, 50, 15},
    };
    const auto state = [&](int w) -> std::pair<std::vector<int>, int> {
        switch (w) {
            case 1:
                return {{b.enemyLaserX, b.enemyLaser2X}, b.enemyLaserY};
            case 2:
                return {{b.duelFragX}, b.duelFragY};
            case 3:
                return {{b.enemyRocketX}, b.enemyRocketY};
            default:
                return {{b.enemyPelletX1, b.enemyPelletX2, b.enemyPelletX3}, b.enemyPelletY};
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        startFight(4);
        moveMouse(-1);
        frames(5);  // the ship goes left 4 pixels a frame
        moveMouse(1);
        ASSERT_EQ(b.enemyX, 300);
        b.secondWeapon = static_cast<std::int16_t>(c.weapon);
        holdButtons(kLeft);
        frames(1);
        holdButtons(0);
        ASSERT_EQ(b.enemyX, 300);
        EXPECT_EQ(state(c.weapon).first, c.xs);
        EXPECT_EQ(state(c.weapon).second, c.y);
        frames(1);
        EXPECT_EQ(state(c.weapon).second, c.y + c.fall);
    }
}

TEST_F(SecondShipWeapons, EveryShellCarriesAFreshSpeckleAndLeavesTheScratchSquareBlack) {
    std::set<std::vector<int>> patterns;
    for (int i = 0; i < 5; ++i) {
        b.duelFragTimer = 0;
        launchDuelFrag(game);
        const SpriteBuffer& shell = game.sprites.duelFragSprite;
        ASSERT_EQ(shell.width(), 6);
        ASSERT_EQ(shell.height(), 6);
        std::vector<int> pixels;
        int dots = 0;
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                pixels.push_back(shell.at(x, y));
                dots += shell.at(x, y) == 11;
                EXPECT_TRUE(shell.at(x, y) == 0 || shell.at(x, y) == 11);
                EXPECT_EQ(services.framebuffer().at(1 + x, 473 + y), 0);
            }
        }
        EXPECT_GE(dots, 1);
        EXPECT_LE(dots, 15);
        patterns.insert(pixels);
        services.put(shell, b.duelFragX, b.duelFragY);  // off the screen again
    }
    EXPECT_EQ(patterns.size(), 5u);
}

TEST_F(SecondShipWeapons, TheShellHitsOnBothEndsOfTheSpanFor15To24) {
    struct Case {
        int playerX;  // the shell's reference x is 303
        bool hit;
    };
    const Case cases[] = {{303, true}, {261, true}, {280, true}, {304, false}, {260, false}};
    std::set<int> damages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playerX);
        for (int i = 0; i < 200; ++i) {
            p.armour = 999;
            b.playerX = static_cast<std::int16_t>(c.playerX);
            b.duelFragX = 300;
            b.duelFragY = 422;
            b.duelFragTimer = 2;
            duelFragStep(game);
            ASSERT_EQ(b.duelFragTimer, 0);
            const int damage = 999 - p.armour;
            if (!c.hit) {
                ASSERT_EQ(damage, 0);
                continue;
            }
            ASSERT_GE(damage, 15);
            ASSERT_LE(damage, 24);
            damages.insert(damage);
        }
    }
    EXPECT_EQ(damages.size(), 10u);
}

}  // namespace
}  // namespace korv::test
