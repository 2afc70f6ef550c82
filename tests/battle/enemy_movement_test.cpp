// The enemy's drift, patrol and dodge.

#include <set>
#include <string_view>
#include <vector>

#include "battle/enemy_movement.h"
#include "battle_fixture.h"

namespace korv::test {
namespace {

using Movement = BattleTest;

TEST_F(Movement, DriftReachesEveryThirdPixelFrom125To596) {
    start(1);
    std::set<int> seen;
    for (int i = 0; i < 60000; ++i) {
        driftEnemy(game);
        seen.insert(b.enemyX);
    }
    std::set<int> expected;
    for (int x = 125; x <= 596; x += 3) expected.insert(x);
    EXPECT_EQ(seen, expected);
}

TEST_F(Movement, DriftTurnsBackAtTheEdges) {
    struct Case {
        int from;
        std::set<int> next;
    };
    const Case cases[] = {
        {125, {128}},  // both draws go right
        {128, {125, 131}},
        {593, {590, 596}},  // a draw of 2 still goes right
        {596, {593}},       // both draws go left
    };
    start(2);
    for (const Case& c : cases) {
        std::set<int> next;
        for (int i = 0; i < 50; ++i) {
            b.enemyX = static_cast<std::int16_t>(c.from);
            driftEnemy(game);
            next.insert(b.enemyX);
        }
        EXPECT_EQ(next, c.next) << c.from;
    }
}

TEST_F(Movement, PatrolTurnsAtItsEdgesAndStepsLeftInTheTurningFrame) {
    struct Case {
        int battle, rightmost, leftmost;
    };
    // Right: the first x with x + w >= 600; left: the first x <= 130.
    const Case cases[] = {{3, 543, 129}, {4, 535, 129}, {5, 513, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battle);
        start(c.battle);
        const int step = c.battle == 3 ? 3 : c.battle == 4 ? 2 : 1;
        std::vector<int> xs;
        for (int i = 0; i < 2000; ++i) {
            patrolEnemy(game);
            xs.push_back(b.enemyX);
        }
        int rightmost = 0, leftmost = 1000;
        for (int x : xs) rightmost = std::max(rightmost, x), leftmost = std::min(leftmost, x);
        EXPECT_EQ(rightmost, c.rightmost);
        EXPECT_EQ(leftmost, c.leftmost);
        // At the right edge the ship turns and steps left at once; at the left one it waits
        // a frame before going right again.
        for (std::size_t i = 1; i + 1 < xs.size(); ++i) {
            if (xs[i] == c.rightmost) {
                EXPECT_EQ(xs[i + 1], c.rightmost - step);
            }
            if (xs[i] == c.leftmost) {
                EXPECT_EQ(xs[i + 1], c.leftmost);
                if (i + 2 < xs.size()) {
                    EXPECT_EQ(xs[i + 2], c.leftmost + step);
                }
                break;
            }
        }
    }
}

TEST_F(Movement, DodgeTurnsAwayFromTheSideAShotIsUnder) {
    struct Case {
        int laserX, fragX, pelletX2, dirBefore, dirAfter;
    };
    // Battle 3 with the enemy at 300: left part 300-329, right part 330-359.
    const Case cases[] = {
        {300, 0, 0, 1, 0},   {329, 0, 0, 1, 0},  // x + h still counts as the left part
        {330, 0, 0, 0, 1},   {359, 0, 0, 0, 1},
        {360, 0, 0, 0, 0},   {299, 0, 0, 1, 1},  // beside the hull: ignored
        {0, 310, 0, 1, 0},   {0, 340, 0, 0, 1},
        {310, 340, 0, 0, 1},                   // the shell overrides the beam
        {340, 0, 310, 1, 0},                   // the middle pellet overrides both
        {310, 0, 345, 0, 1}, {0, 0, 0, 1, 1},  // nothing out: no change
    };
    start(3);
    b.enemyX = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.laserX * 1000000 + c.fragX * 1000 + c.pelletX2);
        b.laserX = static_cast<std::int16_t>(c.laserX);
        b.fragX = static_cast<std::int16_t>(c.fragX);
        b.pelletX2 = static_cast<std::int16_t>(c.pelletX2);
        b.laserTimer = c.laserX ? 20 : 0;
        b.fragTimer = c.fragX ? 20 : 0;
        b.pelletsFlying = c.pelletX2 ? 1 : 0;
        b.dodgeDir = static_cast<std::int16_t>(c.dirBefore);
        b.dodgeDelay = 0;
        // The draw succeeds one time in five; until it does nothing changes.
        for (int i = 0; i < 200 && b.dodgeDelay != 20; ++i) {
            dodgeDecision(game);
            if (b.dodgeDelay != 20) {
                EXPECT_EQ(b.dodgeDir, c.dirBefore);
            }
        }
        EXPECT_EQ(b.dodgeDelay, 20);
        EXPECT_EQ(b.dodgeDir, c.dirAfter);
    }
}

TEST_F(Movement, DodgeIgnoresShotsLeftBehindByAnEarlierBattle) {
    // Escape with a beam, a shell and pellets in flight: the reset idles their counters but
    // leaves their x. The next battle's enemy, at x 300, must not turn away from them.
    const auto nextBattleKeepsCourse = [&] {
        resetBattle(game);
        setUpBattle(game);
        b.enemyX = 300;
        b.dodgeDir = 0;
        for (int i = 0; i < 200 && b.dodgeDelay != 20; ++i) dodgeDecision(game);
        ASSERT_EQ(b.dodgeDelay, 20);
        EXPECT_EQ(b.dodgeDir, 0);
    };
    start(3);
    b.laserX = 310, b.laserTimer = 20;
    b.fragX = 340, b.fragTimer = 20;
    b.pelletX2 = 345, b.pelletsFlying = 1;
    nextBattleKeepsCourse();

    // Each of the three alone, left behind over the right part, which would turn the enemy.
    for (const char* shot : {"beam", "shell", "pellets"}) {
        SCOPED_TRACE(shot);
        start(3);
        const std::string_view s = shot;
        if (s == "beam") b.laserX = 340, b.laserTimer = 20;
        if (s == "shell") b.fragX = 340, b.fragTimer = 20;
        if (s == "pellets") b.pelletX2 = 340, b.pelletsFlying = 1;
        nextBattleKeepsCourse();
    }
}

TEST_F(Movement, DodgeDelayFallsBelowZeroUntilADrawSucceeds) {
    start(3);
    int lowest = 0;
    int previous = b.dodgeDelay;
    for (int i = 0; i < 2000; ++i) {
        frame();
        const int now = b.dodgeDelay;
        // Counted down once a frame; a successful draw (only once it is below 1) sets 20,
        // which the end of the same frame counts down to 19.
        if (now != previous - 1) {
            EXPECT_LE(previous, 0);
            EXPECT_EQ(now, 19);
        }
        lowest = std::min(lowest, now);
        previous = now;
    }
    EXPECT_LT(lowest, -2);
}

}  // namespace
}  // namespace korv::test
