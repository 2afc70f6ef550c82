// The player's controls: motion, weapon choice, firing, pause, Escape and the stun.

#include <deque>
#include <utility>
#include <vector>

#include "battle/controls.h"
#include "battle_fixture.h"

namespace korv::test {
namespace {

// Types characters on chosen backend turns, as a player does while the game waits.
class TypeLater : public InputSource {
  public:
    // Turns must be added in rising order, because delivery looks only at the front: a key due on
    // turn 5 queued behind one due on turn 20 would wait until turn 20.
    void at(int turn, char c) { keys_.push_back({turn, c}); }
    void deliver(double, HostView& view) override {
        // The count goes up before the comparison, so the first call is turn 1. The loop then
        // types each key that has come due, so two keys sharing a turn arrive together.
        ++turn_;
        while (!keys_.empty() && keys_.front().first <= turn_) {
            view.keyboard.type(keys_.front().second);
            keys_.pop_front();
        }
    }
    bool done() const { return keys_.empty(); }
    int turn() const { return turn_; }

  private:
    std::deque<std::pair<int, char>> keys_;
    int turn_ = 0;
};

using Controls = BattleTest;

TEST_F(Controls, MoveDirOutlivesTheKeyAndTheBattle) {
    start(1);
    tap(scan::kRight);
    // 200 frames exceed both the 116 steps to the right-hand stop and the 117 steps back from 590
    // to 122, so the ship has come to rest before its x is read.
    frames(200);
    EXPECT_EQ(b.playerX, 594);  // 130 + 116 * 4: no step from 594, since 594 < 598 - 4 fails
    EXPECT_EQ(b.moveDir, 1);
    tap(scan::kLeft);
    EXPECT_EQ(b.playerX, 590);
    frames(200);
    EXPECT_EQ(b.playerX, 122);  // 126 > 4 + 121 allows the last step
    // A new battle starts at 130 still moving left.
    resetBattle(game);
    // Neither the reset nor the setup touches moveDir, while the setup puts x back to 130. The
    // next frame therefore steps left to 126 with no key held.
    setUpBattle(game);
    EXPECT_EQ(b.moveDir, 2);
    frame();
    EXPECT_EQ(b.playerX, 126);
}

TEST_F(Controls, MotionBoundsKeepTheLeftEdgeWithin122And597) {
    struct Case {
        int speed, from, dir, to;
    };
    // A step right needs x < 598 - speed and a step left needs x > 121 + speed. At speed 7, 590 <
    // 591 allows the move to 597, and 129 > 128 allows the move to 122.
    const Case cases[] = {
        {4, 593, 1, 597}, {4, 594, 1, 594}, {4, 126, 2, 122}, {4, 125, 2, 125},
        {3, 594, 1, 597}, {3, 595, 1, 595}, {7, 590, 1, 597}, {7, 129, 2, 122},
    };
    start(1);
    for (const Case& c : cases) {
        // Speed and start are packed into one number for the failure message: speed 4 from 593
        // shows as 4593.
        SCOPED_TRACE(c.speed * 1000 + c.from);
        p.speed = static_cast<std::int16_t>(c.speed);
        b.playerX = static_cast<std::int16_t>(c.from);
        b.moveDir = static_cast<std::int16_t>(c.dir);
        release(scan::kCtrl);
        readControls(game);
        EXPECT_EQ(b.playerX, c.to);
    }
}

TEST_F(Controls, DownStopsTheShipOnlyInsideTheBounds) {
    struct Case {
        int x, dirAfter;
    };
    // speed 4: Down works only while 125 < playerX < 594.
    const Case cases[] = {{122, 2}, {125, 2}, {126, 0}, {593, 0}, {594, 2}};
    start(1);
    for (const Case& c : cases) {
        b.playerX = static_cast<std::int16_t>(c.x);
        // The direction is set again for each case, since a case in which Down worked has left it
        // at 0.
        b.moveDir = 2;
        hold(scan::kDown);
        readControls(game);
        EXPECT_EQ(b.moveDir, c.dirAfter) << c.x;
    }
}

TEST_F(Controls, HeldUpCyclesAllFourWeaponsEveryFourthFrame) {
    start(1);
    // With nothing mounted and no shells the cycle still passes through 2, 3 and 4: Up does not
    // check what is fitted, unlike the number keys.
    p.hasFragCannon = p.hasRocketLauncher = p.hasDisintegrator = 0;
    p.fragShells = 0;
    hold(scan::kUp);
    std::vector<int> weapons;
    for (int i = 0; i < 17; ++i) {
        frame();
        weapons.push_back(b.selectedWeapon);
    }
    // The first frame switches at once and each weapon then stays for four frames. The seventeenth
    // frame shows the wrap from 4 through 1 and on to 2.
    EXPECT_EQ(weapons, (std::vector<int>{2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 1, 1, 1, 1, 2}));
    // Weapon 2 without a cannon or shells fires nothing.
    release(scan::kUp);
    frame();
    hold(scan::kCtrl);
    frame();
    EXPECT_EQ(b.fragTimer, 0);
    // The laser counter still rests at -1, so an unavailable weapon does not fall back to the
    // laser.
    EXPECT_EQ(b.laserTimer, -1);
}

TEST_F(Controls, NumberKeysSelectOnlyMountedWeapons) {
    struct Case {
        char key;
        bool mounted;
        int weapon;
    };
    const Case cases[] = {
        {'1', true, 1},  {'2', true, 2},  {'3', true, 3},  {'4', true, 4},
        {'2', false, 3}, {'3', false, 3}, {'4', false, 3}, {'1', false, 1},
    };
    start(1);
    for (const Case& c : cases) {
        p.hasFragCannon = p.hasRocketLauncher = p.hasDisintegrator = c.mounted ? 1 : 0;
        // Starting from 3 makes a refused key visible: "2" and "4" without their weapons leave 3,
        // while "1" selects the laser even with nothing else mounted.
        b.selectedWeapon = 3;
        type(c.key);
        readControls(game);
        EXPECT_EQ(b.selectedWeapon, c.weapon) << c.key << c.mounted;
    }
}

TEST_F(Controls, AShotInTheFrameOfASwitchUsesTheWeaponChosenBefore) {
    start(1);
    hold(scan::kCtrl);
    type('2');
    frame();
    EXPECT_EQ(b.selectedWeapon, 2);
    EXPECT_GT(b.laserTimer, 0);  // the laser fired
    EXPECT_EQ(b.fragTimer, 0);
    // Ctrl is still held, so this frame fires again, now with the weapon that the typed key
    // selected in the frame before.
    frame();
    EXPECT_GT(b.fragTimer, 0);  // now the shell
}

TEST_F(Controls, AmmunitionIsSpentPerShotOnlyInTheCampaign) {
    struct Case {
        int battle, weapon, ammo, ammoAfter;
        bool fires;
    };
    // A shell or a rocket costs one round, but weapon 4 costs three charges: 3 falls to 0, while 2
    // is too few, so nothing fires and 2 remain. In battle 6 the stock of 7 is left as it was.
    const Case cases[] = {
        {1, 2, 1, 0, true},  {1, 2, 0, 0, false}, {1, 3, 1, 0, true},
        {1, 3, 0, 0, false}, {1, 4, 3, 0, true},  {1, 4, 2, 2, false},
        {6, 2, 7, 7, true},  {6, 3, 7, 7, true},  {6, 4, 7, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battle * 100 + c.weapon * 10 + c.ammo);
        // A fresh start for each case idles the counters, so a shot from the previous case cannot
        // pass for this one's. The battle number is overwritten only afterwards.
        start(1);
        p.battleNumber = static_cast<std::int16_t>(c.battle);
        b.selectedWeapon = static_cast<std::int16_t>(c.weapon);
        // This is a reference to the field itself, so the same name sets the stock here and reads
        // back what the shot left.
        std::int16_t& ammo = c.weapon == 2 ? p.fragShells : c.weapon == 3 ? p.rockets : p.charges;
        ammo = static_cast<std::int16_t>(c.ammo);
        hold(scan::kCtrl);
        readControls(game);
        EXPECT_EQ(ammo, c.ammoAfter);
        const bool fired = c.weapon == 2   ? b.fragTimer > 0
                           : c.weapon == 3 ? b.rocketTimer > 0
                                           : b.pelletsFlying == 1;
        EXPECT_EQ(fired, c.fires);
    }
}

TEST_F(Controls, DuelCountersOfTheFirstPlayersWeapons) {
    start(1);
    p.battleNumber = 6;
    hold(scan::kCtrl);
    for (int w : {1, 2, 3}) {
        b.selectedWeapon = static_cast<std::int16_t>(w);
        // Only the controls run, with no projectile step, so each counter keeps its launch value:
        // the laser's still reads 36 after two further calls.
        readControls(game);
    }
    EXPECT_EQ(b.laserTimer, 36);
    EXPECT_EQ(b.fragTimer, 25);
    EXPECT_EQ(b.rocketTimer, 26);
}

TEST_F(Controls, RocketWaitsForItsBlastToEnd) {
    start(1);
    b.selectedWeapon = 3;
    // The blast counter alone holds the launch back here, as rocketTimer is already 0. Once it is
    // cleared, the same held key fires.
    b.rocketBlast = 3;
    hold(scan::kCtrl);
    readControls(game);
    EXPECT_EQ(b.rocketTimer, 0);
    b.rocketBlast = 0;
    readControls(game);
    EXPECT_EQ(b.rocketTimer, 39);
}

TEST_F(Controls, PauseEndsWithTheNextPauseKeyAndSwallowsTheRest) {
    for (char pauseKey : {'p', 'P', static_cast<char>(135), static_cast<char>(167)}) {
        // The cast through unsigned char keeps codes above 127 positive in the message; where char
        // is signed, 135 would otherwise show as -121.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(pauseKey)));
        start(1);
        TypeLater later;
        later.at(20, 'x');
        later.at(40, '3');
        // The closing key need not be the one that opened the pause: this code ends a pause begun
        // with "p" as well.
        later.at(60, static_cast<char>(167));  // "з"
        later.at(80, '4');
        backend.setInput(&later);
        b.moveDir = 1;
        type(pauseKey);
        frame();
        // The source is a local of the loop body and the backend was given its address, so it must
        // be detached before the body ends.
        backend.setInput(nullptr);
        EXPECT_GE(later.turn(), 60);     // stood still until the closing key
        EXPECT_EQ(b.selectedWeapon, 1);  // "3" was swallowed by the pause
        EXPECT_EQ(b.playerX, 134);       // the frame went on with the move
        EXPECT_FALSE(keys().keyWaiting());
    }
}

TEST_F(Controls, ASecondPauseKeyTypedAheadIsDroppedSoThePauseNeedsAThird) {
    start(1);
    TypeLater later;
    later.at(50, 'P');
    backend.setInput(&later);
    type('p');
    type('p');
    frame();
    backend.setInput(nullptr);
    // Had the second "p" closed the pause, the frame would have returned before turn 50 with this
    // key still queued.
    EXPECT_TRUE(later.done());
    EXPECT_GE(later.turn(), 50);
}

TEST_F(Controls, EscapeEndsTheFrameAtOnce) {
    start(1);
    b.moveDir = 1;
    type('\x1b');
    EXPECT_EQ(frame(), BattleOutcome::Escaped);
    // With moveDir 1 a full frame would have reached 134, so Escape leaves before the motion is
    // applied.
    EXPECT_EQ(b.playerX, 130);
}

TEST_F(Controls, StunFreezesTheShipAndKeepsTypedKeysForLater) {
    // Battle 5 is required, because the stun counter does not run down in the others.
    start(5);
    b.stunTimer = 3;
    b.moveDir = 1;
    b.switchDelay = 4;
    hold(scan::kCtrl);
    type('2');
    type('3');
    frame();  // the loop counts 3 -> 2 before the controls look
    frame();  // 2 -> 1
    EXPECT_EQ(b.playerX, 130);
    EXPECT_EQ(b.switchDelay, 4);
    EXPECT_EQ(b.laserTimer, -1);
    EXPECT_EQ(b.selectedWeapon, 1);
    frame();  // 1 -> 0: alive again, one typed key a frame
    EXPECT_EQ(b.playerX, 134);
    // The held switchDelay of 4 does not hold back a number key; it only stood still during the
    // stun.
    EXPECT_EQ(b.selectedWeapon, 2);
    EXPECT_GT(b.laserTimer, 0);
    frame();
    EXPECT_EQ(b.selectedWeapon, 3);
}

TEST_F(Controls, TheStunCountsDownOnlyInTheFlagshipsBattle) {
    for (int battle = 1; battle <= 5; ++battle) {
        start(battle);
        b.stunTimer = 5;
        frame();
        EXPECT_EQ(b.stunTimer, battle == 5 ? 4 : 5) << battle;
    }
}

TEST_F(Controls, KeypadFourWithNumLockBothSteersAndSelects) {
    start(1);
    // One press supplies both a scan code and a character: the scan code steers left and the
    // character "4" selects the weapon.
    keys().press(scan::kLeft, "4");
    frame();
    EXPECT_EQ(b.moveDir, 2);
    EXPECT_EQ(b.selectedWeapon, 4);
}

}  // namespace
}  // namespace korv::test
