// Hit tests at the exact edges of every span, damage ranges and points.

#include <set>

#include "battle/enemy_weapons.h"
#include "battle/player_projectiles.h"
#include "battle/projectile_step.h"
#include "battle_fixture.h"
#include "duel/duel_frag_step.h"
#include "platform/random_source.h"

namespace korv::test {
namespace {

class Hits : public BattleTest {
  protected:
    void SetUp() override {
        start(1);
        p.hasSecondLaser = 0;
        p.points = 100;
        b.enemyX = 200;
        b.enemyWidth = 50;
        b.enemyHull = 10000;
        b.playerX = 200;
    }
};

enum class Weapon { Laser, Shell, Rocket, Pellet };

// Ends one flight of `w` with its reference x at `x`.
void endPlayerShot(Game& game, Weapon w, int x) {
    BattleState& b = game.battle;
    const auto v = [](int n) { return static_cast<std::int16_t>(n); };
    switch (w) {
        case Weapon::Laser:
            b.laserX = v(x), b.laserTimer = 1;
            laserStepEnd(game);
            break;
        case Weapon::Shell:
            b.fragX = v(x - 3), b.fragTimer = 1;
            fragStepEnd(game);
            break;
        case Weapon::Rocket:
            b.rocketX = v(x - 2), b.rocketTimer = 1, b.rocketBlast = 0;
            rocketStepEnd(game);
            break;
        case Weapon::Pellet:
            // Only the middle pellet can reach the span; the outer two are far off.
            b.pelletX1 = 0, b.pelletX2 = v(x - 4), b.pelletX3 = 600;
            b.pelletY = v(b.enemyY + b.enemyHeight), b.pelletsFlying = 1;
            pelletsStep(game);
            break;
    }
}

TEST_F(Hits, PlayerShotsAtTheEdgesOfTheEnemysSpan) {
    struct Case {
        Weapon weapon;
        int x;
        bool hit;
        int points;
    };
    // Span 200-250: beams and shells include both ends, rockets and pellets exclude them.
    const Case cases[] = {
        {Weapon::Laser, 199, false, -1},  {Weapon::Laser, 200, true, 2},
        {Weapon::Laser, 250, true, 2},    {Weapon::Laser, 251, false, -1},
        {Weapon::Shell, 199, false, -1},  {Weapon::Shell, 200, true, 5},
        {Weapon::Shell, 250, true, 5},    {Weapon::Shell, 251, false, -1},
        {Weapon::Rocket, 200, false, -2}, {Weapon::Rocket, 201, true, 3},
        {Weapon::Rocket, 249, true, 3},   {Weapon::Rocket, 250, false, -2},
        {Weapon::Pellet, 200, false, 0},  {Weapon::Pellet, 201, true, 2},
        {Weapon::Pellet, 249, true, 2},   {Weapon::Pellet, 250, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.weapon) * 1000 + c.x);
        const int hull = b.enemyHull, points = p.points;
        endPlayerShot(game, c.weapon, c.x);
        EXPECT_EQ(b.enemyHull < hull, c.hit);
        EXPECT_EQ(p.points - points, c.points);
        if (c.weapon == Weapon::Rocket) {
            EXPECT_EQ(b.rocketBlast, c.hit ? 1 : 0);
        }
    }
}

TEST_F(Hits, PlayerDamageRanges) {
    struct Case {
        Weapon weapon;
        int low, high;
    };
    const Case cases[] = {{Weapon::Laser, 3, 7},
                          {Weapon::Shell, 10, 24},
                          {Weapon::Rocket, 15, 34},
                          {Weapon::Pellet, 15, 34}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) {
            b.enemyHull = 10000;
            endPlayerShot(game, c.weapon, 225);
            const int hull = 10000;
            seen.insert(hull - b.enemyHull);
        }
        std::set<int> all;
        for (int d = c.low; d <= c.high; ++d) all.insert(d);
        EXPECT_EQ(seen, all) << static_cast<int>(c.weapon);
    }
}

TEST_F(Hits, TwoBeamsInOneFrameScoreEachOnItsOwn) {
    p.hasSecondLaser = 1;
    b.laserX = 225, b.laser2X = 260, b.laserTimer = 1;
    laserStepEnd(game);
    EXPECT_GE(10000 - b.enemyHull, 3);
    EXPECT_LE(10000 - b.enemyHull, 7);
    EXPECT_EQ(p.points, 101);  // +2 and -1
    EXPECT_EQ(b.laserX, 0);
    EXPECT_EQ(b.laser2X, 0);
}

TEST_F(Hits, PelletTripleHitsWithZeroToThreePellets) {
    struct Case {
        int x1, x2, x3, hits;
    };
    const Case cases[] = {
        {100, 130, 400, 0}, {100, 220, 400, 1}, {200, 220, 400, 2}, {200, 220, 240, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hits);
        const int hull = b.enemyHull, points = p.points;
        b.pelletX1 = static_cast<std::int16_t>(c.x1), b.pelletX2 = static_cast<std::int16_t>(c.x2);
        b.pelletX3 = static_cast<std::int16_t>(c.x3);
        b.pelletY = 10, b.pelletsFlying = 1;
        pelletsStep(game);
        EXPECT_EQ(p.points - points, 2 * c.hits);  // misses cost nothing
        EXPECT_GE(hull - b.enemyHull, 15 * c.hits);
        EXPECT_LE(hull - b.enemyHull, 34 * c.hits);
        EXPECT_EQ(b.pelletsFlying, 0);
        EXPECT_EQ(b.pelletX2, 0);
    }
}

enum class Enemy { Laser, Shot, Pellet, Rocket, Missile, Bomb, DuelShell };

// Ends one flight of the enemy's weapon `w`, started with its reference x at `x`, and returns
// the reference x the hit was tested at: the weapons that end in the frame of their last move
// may still steer or wobble sideways in it.
int endEnemyShot(Game& game, Enemy w, int x) {
    BattleState& b = game.battle;
    const auto v = [](int n) { return static_cast<std::int16_t>(n); };
    switch (w) {
        case Enemy::Laser:
            b.enemyLaserX = v(x), b.enemyLaser2X = 0, b.enemyLaserTimer = 2;
            enemyLaserStep(game);
            return b.enemyLaserX;
        case Enemy::Shot:
            b.enemyShotX = v(x - 4), b.enemyShotY = 0, b.enemyShotTimer = 2;
            enemyShotStep(game);
            return b.enemyShotX + 4;
        case Enemy::Pellet:
            b.enemyPelletX1 = 0, b.enemyPelletX2 = v(x - 4), b.enemyPelletX3 = 630;
            b.enemyPelletY = b.playerY, b.enemyPelletsFlying = 1;
            enemyPelletsStep(game);
            return b.enemyPelletX2 + 4;
        case Enemy::Rocket:
            b.enemyRocketX = v(x - 2), b.enemyRocketY = 0, b.enemyRocketTimer = 2;
            b.enemyRocketBlast = 0;
            enemyRocketStep(game);
            return b.enemyRocketX + 2;
        case Enemy::Missile:
            b.missileX = v(x - 9), b.missileY = 0, b.missileTimer = 2, b.missileBlast = 0;
            missileStep(game);
            return b.missileX + 9;
        case Enemy::Bomb:
            b.bombX = v(x - 10), b.bombY = 0, b.bombTimer = 2, b.stunTimer = 0;
            bombStep(game);
            return b.bombX + 10;
        case Enemy::DuelShell:
            b.duelFragX = v(x - 3), b.duelFragY = 0, b.duelFragTimer = 2;
            duelFragStep(game);
            return b.duelFragX + 3;
    }
    return 0;
}

TEST_F(Hits, EnemyShotsAtTheEdgesOfThePlayersSpan) {
    struct Case {
        Enemy weapon;
        int first, last;  // the reference x that hit: strictly inside the ship's span
    };
    // Ship at 200: beams hit strictly inside 200-244, the rest strictly inside 200-242; only
    // the duel's shell counts both ends.
    const Case cases[] = {
        {Enemy::Laser, 201, 243},     {Enemy::Shot, 201, 241},    {Enemy::Pellet, 201, 241},
        {Enemy::Rocket, 201, 241},    {Enemy::Missile, 201, 241}, {Enemy::Bomb, 201, 241},
        {Enemy::DuelShell, 200, 242},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.weapon));
        std::set<int> seen;
        for (int x = 185; x <= 260; ++x) {
            for (int trial = 0; trial < 6; ++trial) {
                p.armour = 30000;
                const int armour = p.armour;
                const int at = endEnemyShot(game, c.weapon, x);
                seen.insert(at);
                EXPECT_EQ(p.armour < armour, c.first <= at && at <= c.last) << at;
                if (c.weapon == Enemy::Rocket) {
                    EXPECT_EQ(b.enemyRocketBlast == 1, p.armour < armour);
                }
                if (c.weapon == Enemy::Missile) {
                    EXPECT_EQ(b.missileBlast == 1, p.armour < armour);
                }
                if (c.weapon == Enemy::Bomb) {
                    EXPECT_EQ(b.stunTimer == 20, p.armour < armour);
                }
            }
        }
        // Every edge was tried.
        for (int edge : {c.first - 1, c.first, c.last, c.last + 1})
            EXPECT_TRUE(seen.count(edge)) << edge;
    }
}

TEST_F(Hits, EnemyDamageRanges) {
    struct Case {
        Enemy weapon;
        int low, high;
    };
    const Case cases[] = {{Enemy::Laser, 2, 6},      {Enemy::Shot, 15, 34},
                          {Enemy::Pellet, 15, 34},   {Enemy::Rocket, 15, 34},
                          {Enemy::Missile, 30, 44},  {Enemy::Bomb, 40, 59},
                          {Enemy::DuelShell, 15, 24}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) {
            p.armour = 30000;
            endEnemyShot(game, c.weapon, 221);
            const int armour = 30000;
            seen.insert(armour - p.armour);
        }
        std::set<int> all;
        for (int d = c.low; d <= c.high; ++d) all.insert(d);
        EXPECT_EQ(seen, all) << static_cast<int>(c.weapon);
    }
}

TEST_F(Hits, ShipUnderBothEnemyBeamsLosesTwoAmounts) {
    p.battleNumber = 3;
    b.enemyLaserX = 210, b.enemyLaser2X = 230, b.enemyLaserTimer = 1;
    enemyLaserStep(game);
    EXPECT_GE(30000 - p.armour, 4);
    EXPECT_LE(30000 - p.armour, 12);
    // In battles 1 and 2 only one beam exists: a stale second x does nothing.
    p.battleNumber = 1;
    p.armour = 30000;
    b.enemyLaserX = 100, b.enemyLaser2X = 230, b.enemyLaserTimer = 1;
    enemyLaserStep(game);
    EXPECT_EQ(p.armour, 30000);
}

// The two amounts are two draws, one for each beam, not one draw for both.
TEST_F(Hits, EachEnemyBeamOverTheShipDrawsItsOwnDamage) {
    p.battleNumber = 3;
    RandomSource draws;
    draws.seed(7.0f);
    services.seedRandom(7.0f);
    const int first = draws.below(5) + 2;
    const int second = draws.below(5) + 2;
    ASSERT_NE(first, second) << "a seed whose two draws differ shows a doubled one";
    b.enemyLaserX = 210, b.enemyLaser2X = 230, b.enemyLaserTimer = 1;
    enemyLaserStep(game);
    EXPECT_EQ(30000 - p.armour, first + second);
}

TEST_F(Hits, HomingSettlesZeroToTwoPixelsRightOfTheAim) {
    // A still target: whatever the start, the point ends 0, 1 or 2 right of the aim and then
    // falls straight.
    for (int offset = -40; offset <= 40; ++offset) {
        SCOPED_TRACE(offset);
        b.playerX = 300;  // enemy weapons aim at 321
        b.enemyRocketX = static_cast<std::int16_t>(321 - 5 + offset);
        b.missileX = static_cast<std::int16_t>(321 - 9 + offset);
        b.rocketX = static_cast<std::int16_t>(225 - 5 + offset);  // enemy 200 + 50 / 2
        b.enemyRocketY = b.missileY = 0, b.rocketY = 470;
        for (int i = 0; i < 20; ++i) {
            b.enemyRocketTimer = 30, b.missileTimer = 30, b.rocketTimer = 30;
            enemyRocketStep(game);
            missileStep(game);
            rocketStepFlight(game);
        }
        for (int d : {b.enemyRocketX + 5 - 321, b.missileX + 9 - 321, b.rocketX + 5 - 225}) {
            EXPECT_GE(d, 0);
            EXPECT_LE(d, 2);
        }
        const int before = b.enemyRocketX;
        b.enemyRocketTimer = 30;
        enemyRocketStep(game);
        EXPECT_EQ(b.enemyRocketX, before);
    }
}

TEST_F(Hits, ShotAndBombSideStepsAreSkippedNearTheirLimits) {
    struct Case {
        bool bomb;
        int x;
        std::set<int> reachable;
    };
    const Case cases[] = {
        {false, 133, {133, 143}},  // 133 - 10 = 123 is not beyond 123
        {false, 134, {124, 134, 144}}, {false, 620, {610, 620}},  // 630 is not below 630
        {true, 138, {138, 153}},       {true, 139, {124, 139, 154}},
        {true, 595, {580, 595}},  // the right test looks at x + 35
        {true, 594, {579, 594, 609}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        std::set<int> seen;
        for (int i = 0; i < 100; ++i) {
            if (c.bomb) {
                b.bombX = static_cast<std::int16_t>(c.x), b.bombY = 0, b.bombTimer = 10;
                bombStep(game);
                seen.insert(b.bombX);
            } else {
                b.enemyShotX = static_cast<std::int16_t>(c.x), b.enemyShotY = 0;
                b.enemyShotTimer = 10;
                enemyShotStep(game);
                seen.insert(b.enemyShotX);
            }
        }
        EXPECT_EQ(seen, c.reachable);
    }
}

}  // namespace
}  // namespace korv::test
