// The duel frame's order: a destroyed ship is noticed at the top of the next frame, with no
// explosion, and the loop counts both lasers down as the mission loops do.

#include <string>
#include <vector>

#include "duel/duel_fixture.h"
#include "platform/keyboard.h"
#include "shell/shell_fixture.h"

namespace korv::test {
namespace {

using DuelFrame = DuelTest;

TEST_F(DuelFrame, AShipDestroyedInAFrameEndsTheFightAtTheTopOfTheNext) {
    startFight(4, 10, 999);
    // The second ship's shell ends over the bottom ship in the next frame: 15-24 damage.
    b.duelFragX = static_cast<std::int16_t>(b.playerX);
    b.duelFragY = 422;
    b.duelFragTimer = 2;
    ASSERT_EQ(frame(), DuelOutcome::Continue);
    ASSERT_LT(p.armour, 0);
    // The panel of that frame shows the hull below zero: a minus sign in the blank's place.
    const std::string hull = std::to_string(p.armour) + " / 10 ";
    EXPECT_EQ(textAt(KeySteps::dump(services.textGrid()), 3, 3, hull.size()), hull);
    EXPECT_EQ(game.secondPlayerWins, 0);
    const auto before = services.framebuffer().pixels;
    EXPECT_EQ(frame(), DuelOutcome::Result);
    EXPECT_EQ(game.secondPlayerWins, 1);
    EXPECT_EQ(game.firstPlayerWins, 0);
    EXPECT_EQ(services.framebuffer().pixels, before);  // nothing more drawn: no explosion
}

// The bottom ship is looked at first: when both are gone in one frame, the top player alone
// wins.
TEST_F(DuelFrame, BothShipsGoneInOneFrameIsTheTopPlayersWin) {
    startFight(4, 10, 10);
    p.armour = -3;
    b.enemyHull = -5;
    EXPECT_EQ(frame(), DuelOutcome::Result);
    EXPECT_EQ(game.secondPlayerWins, 1);
    EXPECT_EQ(game.firstPlayerWins, 0);
}

// Held fire keeps coming as soon as each weapon is idle again: the loop's count-down of the
// laser timers sets the lasers' pace.
TEST_F(DuelFrame, HeldFireRefiresAtEachWeaponsDuelPace) {
    struct Case {
        const char* who;
        int framesBetween;
    };
    const Case cases[] = {{"bottom laser", 18}, {"top laser", 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        startFight(4);
        const bool bottom = std::string(c.who) == "bottom laser";
        if (bottom) {
            services.keyboard().press(scan::kCtrl, "");
        } else {
            holdButtons(1);
        }
        std::vector<int> launches;
        for (int f = 1; f <= 2 * c.framesBetween + 1; ++f) {
            frames(1);
            if ((bottom ? b.laserTimer : b.enemyLaserTimer) == (bottom ? 36 : 34))
                launches.push_back(f);
        }
        EXPECT_EQ(launches, (std::vector<int>{1, 1 + c.framesBetween, 1 + 2 * c.framesBetween}));
        services.keyboard().release(scan::kCtrl);
        holdButtons(0);
    }
}

// An idle laser counter of either ship goes from 0 to -1 and stays there, as in the missions.
TEST_F(DuelFrame, LaserCountersComeToRestAtMinusOne) {
    startFight(4);
    b.laserTimer = 0;
    b.enemyLaserTimer = 0;
    for (int f = 0; f < 3; ++f) {
        ASSERT_EQ(frame(), DuelOutcome::Continue);
        EXPECT_EQ(b.laserTimer, -1);
        EXPECT_EQ(b.enemyLaserTimer, -1);
    }
}

}  // namespace
}  // namespace korv::test
