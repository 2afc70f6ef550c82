// Whole battles, played headless by the autopilot: a strong ship wins each of the five, a
// weak one loses each.

#include "autopilot.h"
#include "battle_fixture.h"
#include "platform/fatal_error.h"
#include "state/screen.h"

namespace korv::test {
namespace {

class Autopiloted : public BattleTest {
  protected:
    void SetUp() override { loadRealPictures(game); }

    // Plays one battle to its end and gives the screen that follows. Screen::Exit is the start
    // value because no caller expects it: a battle given up by the pilot's turn limit fails here
    // and again in the caller's comparison.
    Screen fight(int battle, Autopilot& pilot) {
        backend.setInput(&pilot);
        Screen next = Screen::Exit;
        try {
            next = runBattle(game);
        } catch (const QuitRequest&) {
            ADD_FAILURE() << "battle " << battle << " did not end";
        }
        // The pilot is a local of the calling test, so the backend must drop its pointer before
        // that object goes, after a QuitRequest too.
        backend.setInput(nullptr);
        return next;
    }
};

TEST_F(Autopiloted, AStrongShipWinsEveryBattle) {
    for (int battle = 1; battle <= 5; ++battle) {
        SCOPED_TRACE(battle);
        preparePracticeBattle(game, battle);
        p.maxArmour = p.armour = 30000;
        p.speed = 7;
        // A new pilot for each battle starts its turn count at 0, so each one gets the full 200000
        // turns.
        Autopilot pilot(game, 200000);
        EXPECT_EQ(fight(battle, pilot), Screen::WinBattle);
        // The fifth battle may be won with up to 150 hull left, the others only at 0 or below.
        EXPECT_LE(b.enemyHull, battle == 5 ? 150 : 0);
        EXPECT_GT(p.armour, 0);
        EXPECT_GT(p.points, 0);
        EXPECT_LT(p.fragShells + p.rockets + p.charges, 30 + 30 + 60);  // spent some
    }
}

TEST_F(Autopiloted, AWeakShipLosesEveryBattle) {
    for (int battle = 1; battle <= 5; ++battle) {
        SCOPED_TRACE(battle);
        preparePracticeBattle(game, battle);
        p.maxArmour = p.armour = 12;
        // With these at 0 the pilot finds only weapon 1 ready.
        p.hasSecondLaser = p.hasFragCannon = p.hasRocketLauncher = p.hasDisintegrator = 0;
        Autopilot pilot(game, 200000);
        EXPECT_EQ(fight(battle, pilot), Screen::LoseBattle);
        EXPECT_LE(p.armour, 0);
        EXPECT_GT(b.enemyHull, battle == 5 ? 150 : 0);
    }
}

}  // namespace
}  // namespace korv::test
