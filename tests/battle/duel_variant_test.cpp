// The shared projectile step with battle number 6: the duel's faster shells, rockets and
// pellets, its enemy weapons and the second ship's shell.

#include "battle/enemy_weapons.h"
#include "battle/player_fire.h"
#include "battle/projectile_step.h"
#include "battle_fixture.h"
#include "duel/duel_frag_step.h"

namespace korv::test {
namespace {

// Puts the shared projectile code on its duel path by changing the battle number, without running
// the duel's own loop. The helper fly() stands in for the parts of a duel frame that these flights
// depend on.
class DuelVariant : public BattleTest {
  protected:
    void SetUp() override {
        start(1);
        // This must follow start(1), which sets up an ordinary battle.
        p.battleNumber = 6;
        // The second ship as the duel places it.
        b.enemyX = 320, b.enemyY = 10, b.enemyWidth = 43, b.enemyHeight = 42;
        b.playerX = 130;
    }
    // Frames of the duel's order: the laser counters, then the projectile step.
    template <typename Flying, typename Y>
    std::pair<int, int> fly(Flying flying, Y y) {
        // The height is read after the launch, so the starting position does not count as a move.
        // Frames in which y stays the same are not counted either.
        int moves = 0, last = y();
        // The limit of 60 frames keeps a projectile that never ends from hanging the test; the
        // check after the loop then reports it.
        for (int i = 0; i < 60 && flying(); ++i) {
            // Counting while the value is at least 0 lets it end at -1, the resting value, and no
            // lower.
            if (b.laserTimer >= 0) --b.laserTimer;
            if (b.enemyLaserTimer >= 0) --b.enemyLaserTimer;
            stepProjectiles(game, duelFragStep);
            if (y() != last) ++moves, last = y();
        }
        EXPECT_FALSE(flying());
        return {moves, last};
    }
};

TEST_F(DuelVariant, FlightsOfBothShips) {
    struct Case {
        const char* name;
        void (*launch)(Game&);
        int moves, endY;
    };
    const Case cases[] = {
        {"laser", fireLaser, 17, 47},  // beams still 20 pixels a frame
        {"shell", fireFrag, 24, 63},
        {"rocket", fireRocket, 25, 54},
        {"pellets", firePellets, 25, 54},
        {"enemy laser", launchEnemyLaser, 16, 382},
        {"enemy rocket", launchEnemyRocket, 24, 412},
        {"enemy pellets", launchEnemyPellets, 26, 440},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset idles the previous weapon's counters, so each case has a single projectile in
        // flight.
        resetBattle(game);
        c.launch(game);
        // A std::string makes the comparisons below compare text rather than pointers.
        const std::string name = c.name;
        // The sign of flight differs by weapon: the laser and the shell are over when their x
        // returns to 0, the others when a counter or a flag does.
        const auto flying = [&] {
            if (name == "laser") return b.laserX != 0;
            if (name == "shell") return b.fragX != 0;
            if (name == "rocket") return b.rocketTimer != 0;
            if (name == "pellets") return b.pelletsFlying != 0;
            if (name == "enemy laser") return b.enemyLaserTimer > 0;
            if (name == "enemy rocket") return b.enemyRocketTimer > 0;
            return b.enemyPelletsFlying != 0;
        };
        const auto y = [&] {
            if (name == "laser") return int{b.laserY};
            if (name == "shell") return int{b.fragY};
            if (name == "rocket") return int{b.rocketY};
            if (name == "pellets") return int{b.pelletY};
            if (name == "enemy laser") return int{b.enemyLaserY};
            if (name == "enemy rocket") return int{b.enemyRocketY};
            return int{b.enemyPelletY};
        };
        const auto [moves, endY] = fly(flying, y);
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(endY, c.endY);
    }
}

TEST_F(DuelVariant, SecondShipsShellFallsToY437AndHitsOnBothEdges) {
    b.duelFragX = static_cast<std::int16_t>(130 - 3), b.duelFragY = 62, b.duelFragTimer = 26;
    const auto [moves, endY] =
        fly([&] { return b.duelFragTimer > 0; }, [&] { return int{b.duelFragY}; });
    // The counter of 26 gives 25 moves of 15 pixels: 62 + 375 = 437.
    EXPECT_EQ(moves, 25);
    EXPECT_EQ(endY, 437);
    EXPECT_LT(p.armour, 30000);  // x + 3 = playerX: the edge counts
}

TEST_F(DuelVariant, DuelLaunchPositions) {
    launchEnemyLaser(game);
    launchEnemyPellets(game);
    launchEnemyRocket(game);
    // The beams start 10 and 32 pixels right of enemyX 320, which is 10 in from either side of a
    // hull covering 320 to 362.
    EXPECT_EQ(b.enemyLaserX, 330);
    EXPECT_EQ(b.enemyLaser2X, 352);
    EXPECT_EQ(b.enemyLaserY, 62);
    EXPECT_EQ(b.enemyLaserTimer, 34);
    // The duel's pellets start 12 pixels apart, against 9 in the campaign's battles.
    EXPECT_EQ(b.enemyPelletX1, 328);
    EXPECT_EQ(b.enemyPelletX2, 340);
    EXPECT_EQ(b.enemyPelletX3, 352);
    EXPECT_EQ(b.enemyPelletY, 50);
    EXPECT_EQ(b.enemyRocketX, 339);
    EXPECT_EQ(b.enemyRocketTimer, 25);
}

}  // namespace
}  // namespace korv::test
