// How long the player's shots fly and where they end, in frames of the real mission loop.

#include "battle_fixture.h"

#include <vector>

namespace korv::test {
namespace {

using Timing = BattleTest;

struct Flight {
    int battle;
    int moves;
    int endY;
};

// Fires the selected weapon with one frame of Ctrl (frame F), then counts the frames until
// `flying` turns false; returns the number of frames in which y changed and the last y.
template <typename Flying, typename Y>
Flight flyOnce(BattleTest& t, Game& game, Flying flying, Y y, int firedY) {
    EXPECT_EQ(t.tap(scan::kCtrl), BattleOutcome::Continue);
    EXPECT_TRUE(flying());
    // Launched in frame F, first moved in F + 1.
    EXPECT_EQ(y(), firedY);
    int moves = 0;
    int last = y();
    for (int frame = 0; frame < 100 && flying(); ++frame) {
        EXPECT_EQ(t.frame(), BattleOutcome::Continue);
        if (flying() && y() != last) {
            ++moves;
            last = y();
        }
    }
    EXPECT_FALSE(flying());
    return {game.pilot.battleNumber, moves, last};
}

TEST_F(Timing, LaserMovesHalfItsCounterAndEndsTheFrameAfterItsLastMove) {
    const Flight expected[] = {{1, 17, 47}, {2, 17, 47}, {3, 16, 67}, {4, 15, 87}, {5, 14, 107}};
    for (const Flight& e : expected) {
        SCOPED_TRACE(e.battle);
        start(e.battle);
        const Flight f = flyOnce(
            *this, game, [&] { return b.laserX != 0; }, [&] { return int{b.laserY}; }, 387);
        EXPECT_EQ(f.moves, e.moves);
        EXPECT_EQ(f.endY, e.endY);
    }
}

TEST_F(Timing, ShellFliesItsCounterLessOneMoves) {
    const Flight expected[] = {{1, 38, 43}, {2, 37, 53}, {3, 36, 63}, {4, 33, 93}, {5, 32, 103}};
    for (const Flight& e : expected) {
        SCOPED_TRACE(e.battle);
        start(e.battle);
        b.selectedWeapon = 2;
        const Flight f = flyOnce(
            *this, game, [&] { return b.fragX != 0; }, [&] { return int{b.fragY}; }, 423);
        EXPECT_EQ(f.moves, e.moves);
        EXPECT_EQ(f.endY, e.endY);
    }
}

TEST_F(Timing, RocketFliesItsCounterLessOneMoves) {
    const Flight expected[] = {{1, 38, 49}, {2, 38, 49}, {3, 37, 59}, {4, 35, 79}, {5, 33, 99}};
    for (const Flight& e : expected) {
        SCOPED_TRACE(e.battle);
        start(e.battle);
        b.selectedWeapon = 3;
        const Flight f = flyOnce(
            *this, game, [&] { return b.rocketTimer != 0; }, [&] { return int{b.rocketY}; }, 429);
        EXPECT_EQ(f.moves, e.moves);
        EXPECT_EQ(f.endY, e.endY);
    }
}

TEST_F(Timing, PelletsFlyUntilLevelWithTheEnemysLowerEdge) {
    const Flight expected[] = {{1, 38, 49}, {2, 37, 59}, {3, 36, 69}, {4, 34, 89}, {5, 33, 99}};
    for (const Flight& e : expected) {
        SCOPED_TRACE(e.battle);
        start(e.battle);
        b.selectedWeapon = 4;
        const Flight f = flyOnce(
            *this, game, [&] { return b.pelletsFlying != 0; }, [&] { return int{b.pelletY}; }, 429);
        EXPECT_EQ(f.moves, e.moves);
        EXPECT_EQ(f.endY, e.endY);
    }
}

TEST_F(Timing, OuterPelletsDriftBySpreadUntilTheirLimits) {
    struct Case {
        int spread, startX, left, middle, right;
    };
    // From playerX 130: left starts at 138, middle 150, right 162; 38 moves in battle 1.
    const Case cases[] = {
        {2, 130, 130, 150, 238},  // the left one stops once it reaches 130
        {1, 130, 130, 150, 200}, {0, 130, 138, 150, 162},
        {2, 300, 232, 320, 408},  // 76 pixels out on either side
        {2, 578, 510, 598, 620},  // the right one stops once it reaches 620
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spread * 1000 + c.startX);
        start(1);
        p.spreadMode = static_cast<std::int16_t>(c.spread);
        b.playerX = static_cast<std::int16_t>(c.startX);
        b.selectedWeapon = 4;
        tap(scan::kCtrl);
        int x1 = 0, x2 = 0, x3 = 0;
        while (b.pelletsFlying) {
            x1 = b.pelletX1, x2 = b.pelletX2, x3 = b.pelletX3;
            frame();
        }
        EXPECT_EQ(x1, c.left);
        EXPECT_EQ(x2, c.middle);
        EXPECT_EQ(x3, c.right);
    }
}

TEST_F(Timing, HeldCtrlRefiresTheLaserInTheFrameTheBeamEnds) {
    start(1);
    hold(scan::kCtrl);
    frame();  // fires
    int ends = 0;
    for (int i = 0; i < 18; ++i) {
        frame();
        if (b.laserY == 387) ++ends;  // ended and fired again within the same frame
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(b.laserX, 130 + 11);  // second laser: beams at +11 and +31
    EXPECT_EQ(b.laser2X, 130 + 31);
}

TEST_F(Timing, RocketBlastDrawsSixCirclesFromTheFrameOfTheHit) {
    start(1);
    b.selectedWeapon = 3;
    tap(scan::kCtrl);
    int frameOfHit = -1;
    std::vector<int> blastSteps;
    for (int i = 0; i < 60; ++i) {
        b.enemyX = 141;  // the enemy's middle (x + 14) right above the rocket's point (155)
        frame();
        if (frameOfHit < 0 && b.rocketTimer == 0) frameOfHit = i;
        if (frameOfHit >= 0) blastSteps.push_back(b.rocketBlast);
        if (blastSteps.size() == 7) break;
    }
    ASSERT_GE(frameOfHit, 0);
    // The first circle (radius 0) comes in the frame of the hit; the sixth frame ends it.
    EXPECT_EQ(blastSteps, (std::vector<int>{2, 3, 4, 5, 6, 0, 0}));
}

TEST_F(Timing, ANewRocketLeavesInTheFrameTheBlastEnds) {
    start(1);
    b.selectedWeapon = 3;
    hold(scan::kCtrl);
    frame();
    for (int i = 0; i < 60 && b.rocketBlast == 0; ++i) {
        b.enemyX = 141;
        frame();
    }
    ASSERT_EQ(b.rocketBlast, 2);  // hit: the first circle is drawn
    for (int i = 0; i < 4; ++i) {
        frame();
        EXPECT_EQ(b.rocketTimer, 0);  // held back while the blast runs
    }
    frame();  // the blast picture is put, then the controls fire again
    EXPECT_EQ(b.rocketBlast, 0);
    EXPECT_EQ(b.rocketTimer, 39);
}

}  // namespace
}  // namespace korv::test
