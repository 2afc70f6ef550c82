// Pads as players: the keys they hand to the game's keyboard, what a pad that goes lets go
// of, whether the game is in a battle or a menu, and the duel's second pad as the mouse.

#include "hosts/shared/pad_players.h"

#include <gtest/gtest.h>

#include <string>

namespace korv {
namespace {

using B = PadReading;

class PadPlayersTest : public ::testing::Test {
  protected:
    // A host turn at `t` seconds, the game having read the latch before it when `battle`.
    void turn(bool battle = true, bool duel = false) {
        if (battle) keyboard_.readScanCode();
        keyboard_.readKey();
        t_ += 0.05;
        pads_.turn(keyboard_, mouse_, t_, duel);
    }
    std::string typed() {
        std::string all;
        for (std::string k = keyboard_.readKey(); !k.empty(); k = keyboard_.readKey()) all += k;
        return all;
    }

    PadPlayers pads_{4};
    Keyboard keyboard_;
    Mouse mouse_;
    double t_ = 100;
};

TEST_F(PadPlayersTest, TwoHoldersOfCtrlFireUntilTheLastLetsGo) {
    const int pad = *pads_.connect();
    PadReading r;
    r.buttons[B::South] = true;
    pads_.read(pad, r);
    turn();
    r.rightTrigger = 1;
    pads_.read(pad, r);
    turn();
    EXPECT_EQ(keyboard_.scanCode(), 29);
    r.buttons[B::South] = false;
    pads_.read(pad, r);
    turn();
    EXPECT_EQ(keyboard_.scanCode(), 29) << "the trigger still fires";
    r.rightTrigger = 0;
    pads_.read(pad, r);
    turn();
    EXPECT_EQ(keyboard_.scanCode(), 29 + 128);
}

TEST_F(PadPlayersTest, APadRemovedWhileFiringAndSteeringLetsGo) {
    const int pad = *pads_.connect();
    PadReading r;
    r.leftX = -1;
    r.rightTrigger = 1;
    pads_.read(pad, r);
    turn();
    turn();  // the arrow's fresh press has been seen: the fire shows
    EXPECT_EQ(keyboard_.scanCode(), 29);
    pads_.disconnect(pad, keyboard_);
    turn();
    EXPECT_GE(keyboard_.scanCode(), 128) << "no key is held any more";
    EXPECT_FALSE(pads_.any());
}

TEST_F(PadPlayersTest, TheGameReadingTheLatchIsABattleAndOnlyKeysAMenu) {
    const int pad = *pads_.connect();
    EXPECT_EQ(pads_.context(), PadContext::Menu);
    turn(true);
    EXPECT_EQ(pads_.context(), PadContext::Battle);
    // A stunned ship reads nothing at all for a second: still the battle.
    for (int i = 0; i < 20; ++i) {
        t_ += 0.05;
        pads_.turn(keyboard_, mouse_, t_, false);
    }
    EXPECT_EQ(pads_.context(), PadContext::Battle);
    // A pause reads typed keys only: after a moment it is a menu.
    for (int i = 0; i < 5; ++i) turn(false);
    EXPECT_EQ(pads_.context(), PadContext::Menu);
    PadReading r;
    r.buttons[B::South] = true;
    pads_.read(pad, r);
    turn(false);
    EXPECT_EQ(typed(), "\r");
}

TEST_F(PadPlayersTest, InTheDuelTheSecondPadIsTheMouseAndTheFirstTheKeys) {
    const int first = *pads_.connect();
    const int second = *pads_.connect();
    EXPECT_EQ(second, first + 1);
    PadReading r;
    r.leftX = 1;
    r.buttons[B::South] = true;
    pads_.read(first, r);
    pads_.read(second, r);
    const int x = mouse_.read().x;
    turn(true, true);
    turn(true, true);  // the arrow's fresh press has been seen: the fire shows
    EXPECT_EQ(keyboard_.scanCode(), 29) << "the first pad's A is the bottom ship's fire";
    EXPECT_EQ(pads_.mouseButtons(), 1) << "the second pad's A is the left button";
    for (int i = 0; i < 9; ++i) turn(true, true);
    EXPECT_GT(mouse_.read().x, x + 100);
    // Gone, the second pad's buttons are let go; the first pad alone plays the keys.
    pads_.disconnect(second, keyboard_);
    turn(true, true);
    EXPECT_EQ(pads_.mouseButtons(), 0);
    EXPECT_EQ(keyboard_.scanCode(), 29);
}

TEST_F(PadPlayersTest, OnePadInTheDuelLeavesTheMouseToTheMouse) {
    const int pad = *pads_.connect();
    PadReading r;
    r.leftX = 1;
    r.buttons[B::East] = true;
    pads_.read(pad, r);
    const int x = mouse_.read().x;
    turn(true, true);
    turn(true, true);
    EXPECT_EQ(mouse_.read().x, x);
    EXPECT_EQ(pads_.mouseButtons(), 0);
    EXPECT_EQ(keyboard_.scanCode(), 77);
}

TEST_F(PadPlayersTest, APadPluggedBackTakesTheFreePlace) {
    const int first = *pads_.connect();
    const int second = *pads_.connect();
    pads_.disconnect(first, keyboard_);
    EXPECT_EQ(pads_.connect(), first);
    EXPECT_EQ(pads_.connect(), second + 1);
    EXPECT_EQ(pads_.connect(), second + 2);
    EXPECT_EQ(pads_.connect(), std::nullopt) << "four places at most";
}

TEST(PadNote, NamesThePadAndItsPlace) {
    EXPECT_EQ(padNote(2, "Xbox Controller", true), "геймпад 2 подключён: Xbox Controller");
    EXPECT_EQ(padNote(1, "", false), "геймпад 1 отключён");
}

}  // namespace
}  // namespace korv
